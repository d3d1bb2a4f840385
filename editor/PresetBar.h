#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvProcessor;
class TanMenuLookAndFeel;

/** The strip under the faceplate: a backlit rolling program drum, arrow buttons, the program
    menu, and the lit STEREO / LINK and SIDE / CHAIN toggles. */
class PresetBar final : public juce::Component
{
public:
    PresetBar (OrvProcessor&, TanMenuLookAndFeel&);
    ~PresetBar() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    /** One animation frame: dt in seconds, power the faceplate's smoothed power level 0 ... 1. */
    void tick (float dt, float power);
    void openMenu();
    void selectProgram (int index);
    void stepProgram (int delta);

    OrvProcessor& processor;
    TanMenuLookAndFeel& menuLookAndFeel;
    float shownProgram = 0.0f;    // program index centred in the window; fractional while rolling
    float drumVelocity = 0.0f;    // programs per second
    float barPower = 0.0f;
    int pressed = 0;              // -1 left arrow, +1 right arrow, 2 link, 3 sidechain, 0 none
    bool linkLit = false;
    bool scLit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
