/*
 * Checks orv::areaAveraged from the outside: scaling an opaque source into a destination of a
 * requested size. Scales or offsets that are tiny, zero, negative, infinite, not-a-number or huge
 * must each give a valid 1 by 1 fully transparent image instead of the requested size. Sound
 * scales must keep the requested size, opaque where the source lands and transparent elsewhere.
 */
#include "DeviceImage.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    juce::Image opaqueSource()
    {
        // The final true clears the new pixels to transparent before the fill below.
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        // Orange is opaque, so every source pixel has alpha 255 and any transparency in a result
        // comes from the scaling alone.
        image.clear (image.getBounds(), juce::Colours::orange);
        return image;
    }

    // Scans every pixel and stops at the first with any alpha; an image with no pixels counts as
    // transparent.
    bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
}

TEST (DeviceImage, DegenerateScaleOrOffsetGivesATransparentPixel)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* what; float scaleX, scaleY, offsetX, offsetY; };
    const Case cases[] {
        { "tiny scale",           1.0e-9f, 0.5f,    0.0f,    0.0f },
        { "tiny vertical scale",  0.5f,    1.0e-9f, 0.0f,    0.0f },
        { "infinite scale",       inf,     inf,     0.0f,    0.0f },
        { "infinite x scale",     inf,     0.5f,    0.0f,    0.0f },
        { "not-a-number scale",   nan,     0.5f,    0.0f,    0.0f },
        { "zero scale",           0.0f,    0.5f,    0.0f,    0.0f },
        { "negative scale",       -0.5f,   0.5f,    0.0f,    0.0f },
        { "not-a-number offset",  0.5f,    0.5f,    nan,     0.0f },
        { "infinite offset",      0.5f,    0.5f,    0.0f,    -inf },
        { "huge offset",          0.5f,    0.5f,    1.0e30f, 0.0f },
        { "huge negative offset", 0.5f,    0.5f,    0.0f,    -1.0e30f },
        { "huge offset, enlarging", 2.0f,  2.0f,    1.0e30f, 0.0f },
        { "enlarging hugely",     1.0e30f, 2.0f,    0.0f,    0.0f },
    };

    const auto source = opaqueSource();

    for (const auto& c : cases)
    {
        // Each case asks for 20 by 15, so the 1 by 1 checks below tell a rejected transform apart
        // from a sized result.
        const auto image = orv::areaAveraged (source, 20, 15, c.scaleX, c.scaleY, c.offsetX, c.offsetY);

        // ASSERT ends the test on an invalid image, so the size and pixel checks never read from
        // one.
        ASSERT_TRUE (image.isValid()) << c.what;
        EXPECT_EQ (image.getWidth(), 1) << c.what;
        EXPECT_EQ (image.getHeight(), 1) << c.what;
        EXPECT_TRUE (isTransparent (image)) << c.what;
    }
}

TEST (DeviceImage, SoundScalesStillCoverTheDestination)
{
    // Halving, and enlarging, with the source offset by a few pixels: the covered part is
    // opaque, what lies outside the source stays transparent.
    const auto source = opaqueSource();

    for (const auto scale : { 0.5f, 2.0f })
    {
        // At either scale, pixel (1,1) is expected to lie in the offset margin and the far corner
        // (99,79) beyond the 40 by 30 source; pixel (8,8) is expected to be covered.
        const auto image = orv::areaAveraged (source, 100, 80, scale, scale, 4.0f, 3.0f);

        ASSERT_EQ (image.getWidth(), 100) << scale;
        ASSERT_EQ (image.getHeight(), 80) << scale;
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << scale;
        EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 255) << scale;
        EXPECT_EQ (image.getPixelAt (99, 79).getAlpha(), 0) << scale;
    }
}
