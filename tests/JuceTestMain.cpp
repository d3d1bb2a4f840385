#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The main of the JUCE test binaries (processor and editor tests, host tests). JUCE's parameter
// state, the editor and plug-in hosting expect the GUI side of JUCE to be initialised. Most tests
// draw off screen, but the program-menu tests open real windows: they need an X display
// (scripts/with-display.sh gives them a private one) and skip without one.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
