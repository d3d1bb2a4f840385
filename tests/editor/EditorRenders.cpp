/*
 * Writes PNG snapshots of the real editor for a person to inspect; they assert only that the
 * folder and files can be made. One test sweeps four window scales across three power states,
 * setting parameters and meter values directly and running the editor's timer by hand before each
 * snapshot. The other holds two parts with a drag on a fixed clock, right after a resize, and
 * captures each tooltip before releasing the mouse.
 */
#include "EditorTestSupport.h"

#include <cmath>

using namespace orvtest;

// Renders the whole window at 50 %, 70 % (the opening size), 100 % and 200 % with the unit off,
// warming up and on, into renders/ beside the test binary's folder (build/renders), for
// looking at. scripts/render-art.sh makes the same pictures, and the full-size faceplate,
// without the test run.
TEST (EditorRenders, WholeWindowAtFourSizesAndThreePowerStates)
{
    // Two levels above the executable, so the folder sits beside the test binary's folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getParentDirectory().getChildFile ("renders");
    // createDirectory also succeeds when the folder already exists, so reruns pass.
    ASSERT_TRUE (folder.createDirectory());

    struct State { const char* name; bool power; float warmUp; int ticks; };
    // ticks is how many timer callbacks run before the snapshot.
    const State states[] = { { "off", false, 0.0f, 120 }, { "warming", true, 0.45f, 40 }, { "on", true, 1.0f, 240 } };

    for (const auto scale : { 0.5f, 0.7f, 1.0f, 2.0f })
    {
        for (const auto& state : states)
        {
            // A fresh processor and editor per picture, so no parameter or meter state carries
            // between images.
            OrvProcessor processor;
            setReal (processor, "power", state.power ? 1.0f : 0.0f);
            setReal (processor, "inL", 14.0f);
            setReal (processor, "thL", 7.5f);
            setReal (processor, "thR", 2.0f);
            setReal (processor, "tcL", 3.0f);
            setReal (processor, "metR", 0.0f);
            setReal (processor, "balL", 0.4f);
            setReal (processor, "dcR", -0.7f);
            processor.meters.warmUp = state.warmUp;
            processor.meters.gainReductionDb[0] = 5.0f;                              // upper meter, ZERO: reads -5
            // 10 to the power (-3 - 18) / 20 is about 0.089; the comment ties this value to a -3
            // reading.
            processor.meters.inputRms[1] = std::pow (10.0f, (-3.0f - 18.0f) / 20.0f); // lower meter, IN: reads -3

            // Set before the editor is built.
            processor.editorScale = scale;
            OrvEditor editor (processor);

            // Calling timerCallback directly advances the editor without a message loop.
            for (int i = 0; i < state.ticks; ++i)
                editor.timerCallback();

            // A scale factor of 1.0 makes the snapshot's pixel size equal to the editor's bounds.
            const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            // For example, scale 0.7 in the warming state gives editor_70_warming.png.
            const auto file = folder.getChildFile ("editor_" + juce::String (juce::roundToInt (scale * 100.0f)) + "_" + state.name + ".png");
            // FileOutputStream appends to an existing file, so the old picture is deleted first.
            file.deleteFile();

            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
    }
}

// A part held with its tooltip, right after a resize so that the zoom badge shows.
TEST (EditorRenders, TooltipAndZoomBadge)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getParentDirectory().getChildFile ("renders");
    ASSERT_TRUE (folder.createDirectory());

    OrvProcessor processor;
    processor.editorScale = 1.0f;
    OrvEditor editor (processor);
    // A fixed clock, so anything timed by clockMs sees the same moment in every run.
    editor.clockMs = [] { return 100000.0; };
    editor.setSize (1517, 1103);
    // Two sizes one pixel apart, so the second call always changes the size and counts as a
    // resize.
    editor.setSize (1518, 1104);

    for (const char* id : { "thL", "tcR" })
    {
        auto& panel = *editor.panel;
        const auto it = std::find_if (panel.parts.begin(), panel.parts.end(), [id] (const Part& p) { return p.parameter->getParameterID() == id; });
        ASSERT_NE (it, panel.parts.end());
        // Part centres are in artwork pixels; artworkScale converts them to panel pixels.
        const auto centre = juce::Point<float> (it->centreX, it->centreY) * panel.artworkScale();
        panel.mouseDown (mouseEvent (panel, centre));
        // Drags 30 pixels upward from the centre, which stays the down position, so the part is
        // held mid-gesture.
        panel.mouseDrag (mouseEvent (panel, centre - juce::Point<float> (0.0f, 30.0f), centre));

        for (int i = 0; i < 30; ++i)
            editor.timerCallback();

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        // Released only after the snapshot, so the picture shows the held state.
        panel.mouseUp (mouseEvent (panel, centre - juce::Point<float> (0.0f, 30.0f), centre));

        const auto file = folder.getChildFile (juce::String ("editor_100_held_") + id + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
