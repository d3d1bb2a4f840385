#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program menu's look: tan paper with faint ruling and dark ink in the dial font. It also
    carries the dial typeface that the preset strip draws its text with. */
class TanMenuLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    TanMenuLookAndFeel();
    ~TanMenuLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    juce::Typeface::Ptr dialTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TanMenuLookAndFeel)
};
