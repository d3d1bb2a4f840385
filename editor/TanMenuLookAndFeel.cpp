#include "TanMenuLookAndFeel.h"

#include "EditorColours.h"
#include "JuceCompat.h"

#include <BinaryData.h>

// Interim look until the menu look-and-feel lands.
TanMenuLookAndFeel::TanMenuLookAndFeel()
    : dialTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::DialFont_ttf, (size_t) BinaryData::DialFont_ttfSize))
{
    setColour (juce::PopupMenu::backgroundColourId, kTan);
    setColour (juce::PopupMenu::textColourId, kPaint);
    setColour (juce::PopupMenu::headerTextColourId, kPaint.withAlpha ((juce::uint8) 0xbf));
}

TanMenuLookAndFeel::~TanMenuLookAndFeel() = default;

void TanMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (kTan);
}

juce::Font TanMenuLookAndFeel::getPopupMenuFont()
{
    return orv::compat::makeFont (dialTypeface, 18.0f);
}
