#include "TanMenuLookAndFeel.h"

#include "EditorColours.h"
#include "JuceCompat.h"

#include <BinaryData.h>

TanMenuLookAndFeel::TanMenuLookAndFeel()
    : dialTypeface (createTypeface (BinaryData::DialFont_ttf, (size_t) BinaryData::DialFont_ttfSize))
{
    setColour (juce::PopupMenu::backgroundColourId, kTan);
    setColour (juce::PopupMenu::textColourId, kPaint);
    setColour (juce::PopupMenu::headerTextColourId, kPaint.withAlpha ((juce::uint8) 0xbf));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kTanDark);
    setColour (juce::PopupMenu::highlightedTextColourId, kPaint);
}

TanMenuLookAndFeel::~TanMenuLookAndFeel() = default;

namespace
{
    // TrueType, OpenType and collection files all open with one of these four tags. Some JUCE
    // versions crash inside FreeType when handed data that is not a font at all, so anything
    // else is refused before it gets there.
    bool looksLikeFontFile (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes < 12)
            return false;

        const auto tag = juce::ByteOrder::bigEndianInt (data);
        return tag == 0x00010000u        // TrueType
            || tag == 0x4f54544fu        // "OTTO", OpenType with CFF outlines
            || tag == 0x74727565u        // "true", older Apple TrueType
            || tag == 0x74746366u;       // "ttcf", a collection
    }
}

juce::Typeface::Ptr TanMenuLookAndFeel::createTypeface (const void* data, size_t numBytes)
{
    if (! looksLikeFontFile (data, numBytes))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);

    // Some platforms hand back a typeface object even when the data is not a font; it then has
    // no family name and no glyphs, and text drawn with it would simply vanish.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

void TanMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient::vertical (kTan.brighter (0.06f), 0.0f,
                                                      kTan.darker (0.06f), (float) height));
    g.fillRect (0, 0, width, height);

    // Faint ruling, one line every third pixel, like ledger paper.
    g.setColour (kPaint.withAlpha ((juce::uint8) 0x09));

    for (int y = 0; y < height; y += 3)
        g.fillRect (0, y, width, 1);

    g.setColour (kPaint.withAlpha ((juce::uint8) 0x80));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font TanMenuLookAndFeel::getPopupMenuFont()
{
    return orv::compat::makeFont (dialTypeface, 18.0f);
}
