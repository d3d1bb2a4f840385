#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "FaceplateLayout.h"
#include "OrvPanel.h"
#include "PresetBar.h"
#include "TanMenuLookAndFeel.h"

class OrvProcessor;
class OrvEditor;

//==============================================================================
/** The grip in the window's bottom-right corner: dragging it resizes the editor at its fixed
    aspect ratio, the larger of the two movements winning. */
class ResizeTab final : public juce::Component
{
public:
    explicit ResizeTab (OrvEditor& editorToResize);
    ~ResizeTab() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool dragging = false;
    OrvEditor& owner;
    juce::Rectangle<int> startBounds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeTab)
};

//==============================================================================
/** The plug-in window: the faceplate over the preset strip, the resize grip, a zoom badge
    while resizing, and one timer that drives all animation. */
class OrvEditor final : public juce::AudioProcessorEditor,
                        private juce::Timer
{
public:
    explicit OrvEditor (OrvProcessor&);
    ~OrvEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Opacity of the zoom badge at the given time on the millisecond clock. */
    float badgeOpacity (double nowMs) const noexcept;

    //==============================================================================
    // The window opens at 0.4 component pixels per artwork pixel.
    static constexpr int kBaseWidth = layout::kArtworkWidth * 2 / 5;
    static constexpr int kBaseHeight = layout::kWindowHeight * 2 / 5;
    static constexpr double kAspectRatio = (double) layout::kArtworkWidth / (double) layout::kWindowHeight;

    OrvProcessor& processorRef;
    double lastResizeMs = -1.0e9;
    bool ready = false;
    std::unique_ptr<OrvPanel> panel;
    TanMenuLookAndFeel lookAndFeel;
    std::unique_ptr<PresetBar> bar;
    ResizeTab tab;

    /** The millisecond clock behind the badge's timing; tests may replace it. */
    std::function<double()> clockMs { [] { return juce::Time::getMillisecondCounterHiRes(); } };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvEditor)
};
