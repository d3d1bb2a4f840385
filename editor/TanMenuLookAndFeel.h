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

    /** A typeface made from font file data, or null when the data holds no usable font. Text
        drawn with a null typeface falls back to JUCE's default sans-serif (see JuceCompat.h). */
    static juce::Typeface::Ptr createTypeface (const void* data, size_t numBytes);

    juce::Typeface::Ptr dialTypeface;   // null only if the embedded font could not be read

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TanMenuLookAndFeel)
};
