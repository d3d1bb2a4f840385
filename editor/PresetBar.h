#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvProcessor;
class TanMenuLookAndFeel;

/** The strip under the faceplate: a backlit rolling program drum, arrow buttons, the program
    menu, and the lit STEREO / LINK and SIDE / CHAIN toggles.

    Positions are in artwork pixels of the strip, which is as wide as the faceplate
    (layout::kArtworkWidth); the scale to component pixels is getWidth() over that width on
    both axes, worked out afresh in every handler and in paint.
*/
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

    /** Shows the program menu against the display window; it returns at once. */
    void openMenu();

    /** Dismisses the program menu if it is open. */
    void closeMenu();

    /** Loads a program and tells the host that the program changed. */
    void selectProgram (int index);

    /** Steps one program back (-1) or on (+1), wrapping at both ends. */
    void stepProgram (int delta);

    //==============================================================================
    /** The program menu: "Factory Default" first, then one submenu per category in the order the
        categories first appear in the program table. Item IDs are program index + 1. */
    juce::PopupMenu createMenu();

    /** The display window's rectangle on the screen, which the menu opens against. */
    juce::Rectangle<int> menuTargetArea() const;

    /** What the menu does with the chosen item ID (0 when it was dismissed). The menu is
        asynchronous and the editor may close while it is open, so the strip is held weakly. */
    static void menuItemChosen (juce::Component::SafePointer<PresetBar> strip, int result);

    //==============================================================================
    OrvProcessor& processor;
    TanMenuLookAndFeel& menuLookAndFeel;
    float shownProgram = 0.0f;    // program index centred in the window; fractional while rolling
    float drumVelocity = 0.0f;    // programs per second
    float barPower = 0.0f;
    int pressed = 0;              // -1 left arrow, +1 right arrow, 2 link, 3 sidechain, 0 none
    bool linkLit = false;
    bool scLit = false;

    juce::Image wearCache;        // the wear overlay at device resolution

private:
    void toggleParameter (const juce::String& parameterID);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
