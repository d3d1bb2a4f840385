/*
 * Checks the popup-menu look-and-feel by painting into offscreen ARGB images and reading pixels
 * back. One helper paints the menu background at a given size. The other draws a word in a font
 * and counts strongly opaque pixels, so a font that renders nothing fails. The tests cover the
 * five menu colour ids, the ruled gradient background and its border, tiny and zero-height menus,
 * the 18-pixel menu font, and the fallback when the typeface data can't be read.
 */
#include "TanMenuLookAndFeel.h"
#include "JuceCompat.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
    juce::Image paintBackground (TanMenuLookAndFeel& lf, int width, int height)
    {
        // The last argument clears the image to transparent, so any pixel the look-and-feel leaves
        // alone keeps alpha 0.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, width, height);
        return image;
    }

    int countInk (const juce::Font& font)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        {
            // The Graphics lives in its own scope so that drawing is finished before the pixels
            // are read below.
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText ("Drums", juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f), juce::Justification::centred, false);
        }

        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        return ink;
    }
}

TEST (TanMenuLookAndFeel, SetsTheMenuColours)
{
    TanMenuLookAndFeel lf;

    struct Case { int id; juce::uint32 argb; };
    const Case cases[] = {
        { juce::PopupMenu::backgroundColourId,            0xffd6be92 },
        { juce::PopupMenu::textColourId,                  0xff1f1914 },
        { juce::PopupMenu::headerTextColourId,            0xbf1f1914 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffb79a6a },
        { juce::PopupMenu::highlightedTextColourId,       0xff1f1914 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id));
        EXPECT_TRUE (lf.isColourSpecified (c.id));
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb);
    }
}

TEST (TanMenuLookAndFeel, BackgroundIsRuledTanPaperWithABorder)
{
    TanMenuLookAndFeel lf;
    const auto image = paintBackground (lf, 40, 300);
    // Column 20 is well inside the left and right border columns, 0 and 39.
    const auto x = 20;

    // A faint line every third row: each ruled row is darker than the rows either side of it.
    for (int y = 2; y < 298; ++y)
    {
        SCOPED_TRACE (y);
        const auto here = image.getPixelAt (x, y).getRed();
        const auto above = image.getPixelAt (x, y - 1).getRed();
        const auto below = image.getPixelAt (x, y + 1).getRed();

        // Rulings sit on multiples of three. For example, at y = 3, rows 2 and 4 must each be at
        // least 3 red levels lighter. Every unruled row has exactly one ruled neighbour, so the
        // bound of 8 allows for one ruling plus the gradient.
        if (y % 3 == 0)
        {
            EXPECT_GE (above - here, 3);
            EXPECT_GE (below - here, 3);
        }
        else
        {
            EXPECT_LE (std::abs (above - here) + std::abs (below - here), 8);
        }
    }

    // From a lighter tan at the top to a darker one at the bottom (rows between the lines).
    const auto top = image.getPixelAt (x, 1);
    // Rows 1 and 298 are the outermost rows inside the border, and neither is a multiple of three,
    // so neither is ruled.
    const auto bottom = image.getPixelAt (x, 298);
    EXPECT_NEAR (top.getRed(), 0xd8, 2);
    EXPECT_NEAR (top.getGreen(), 0xc1, 2);
    EXPECT_NEAR (top.getBlue(), 0x98, 2);
    EXPECT_NEAR (bottom.getRed(), 0xc9, 2);
    EXPECT_NEAR (bottom.getGreen(), 0xb3, 2);
    EXPECT_NEAR (bottom.getBlue(), 0x89, 2);
    EXPECT_EQ (top.getAlpha(), 0xff);

    // A half-strength dark border, one pixel wide, all round.
    for (const auto edge : { juce::Point<int> (0, 100), juce::Point<int> (39, 100), juce::Point<int> (20, 0), juce::Point<int> (20, 299) })
    {
        SCOPED_TRACE (edge.toString());
        EXPECT_LT (image.getPixelAt (edge.x, edge.y).getRed(), 0x90);
    }

    // The pixel one step in from the left edge is light paper again, which shows the border is a
    // single pixel wide.
    EXPECT_GT (image.getPixelAt (1, 100).getRed(), 0xb0);
}

TEST (TanMenuLookAndFeel, RulingOnSmallMenus)
{
    TanMenuLookAndFeel lf;

    // Ten rows: lines on rows 0, 3, 6 and 9, so rows 3 and 6 inside the border are darker.
    const auto ten = paintBackground (lf, 30, 10);

    // Rows 3 and 6 have unruled neighbours that all lie inside the border rows 0 and 9.
    for (const auto y : { 3, 6 })
        for (const auto neighbour : { y - 1, y + 1 })
            EXPECT_GT (ten.getPixelAt (15, neighbour).getRed(), ten.getPixelAt (15, y).getRed());

    // Two rows and one row are all border, and painting them is harmless.
    EXPECT_LT (paintBackground (lf, 30, 2).getPixelAt (15, 1).getRed(), 0x90);
    EXPECT_LT (paintBackground (lf, 30, 1).getPixelAt (15, 0).getRed(), 0x90);

    // An empty menu area paints nothing.
    juce::Image untouched (juce::Image::ARGB, 30, 1, true);
    {
        juce::Graphics g (untouched);
        // With zero height, the image must keep its cleared, fully transparent pixel.
        lf.drawPopupMenuBackground (g, 30, 0);
    }
    EXPECT_EQ (untouched.getPixelAt (15, 0).getAlpha(), 0);
}

TEST (TanMenuLookAndFeel, MenuFontIsTheDialTypefaceAt18Pixels)
{
    TanMenuLookAndFeel lf;

    ASSERT_NE (lf.dialTypeface, nullptr);
    EXPECT_EQ (lf.dialTypeface->getName(), "Roboto");

    const auto font = lf.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_EQ (font.getTypefacePtr(), lf.dialTypeface);
    // More than 50 solid pixels shows the word really rendered in this font.
    EXPECT_GT (countInk (font), 50);

    // Each look-and-feel makes its own typeface from the embedded data, shared by its fonts.
    EXPECT_EQ (lf.getPopupMenuFont().getTypefacePtr(), lf.dialTypeface);
}

TEST (TanMenuLookAndFeel, UnreadableFontDataFallsBackToTheDefaultTypeface)
{
    const char junk[] = "this is not a font file, only some bytes that look nothing like one";

    // Each of these inputs must give null: bytes that aren't a font, null data, and real font data
    // with a size of zero.
    EXPECT_EQ (TanMenuLookAndFeel::createTypeface (junk, sizeof (junk)), nullptr);
    EXPECT_EQ (TanMenuLookAndFeel::createTypeface (nullptr, 0), nullptr);
    EXPECT_EQ (TanMenuLookAndFeel::createTypeface (BinaryData::DialFont_ttf, 0), nullptr);
    EXPECT_NE (TanMenuLookAndFeel::createTypeface (BinaryData::DialFont_ttf, (size_t) BinaryData::DialFont_ttfSize), nullptr);

    TanMenuLookAndFeel lf;
    // Clearing the typeface stands in for a failed load; the menu font must keep its 18-pixel
    // height and still draw text.
    lf.dialTypeface = nullptr;

    const auto font = lf.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_GT (countInk (font), 50);    // still draws text
}
