// Review images of the faceplate, drawn by the editor itself from the embedded artwork:
//   OrvArtReview OUTPUT_DIR [SCALE ...]
// writes, for each window scale (default 0.5 0.7 1 2) and power off and on, the whole window
// as editor_<percent>_<off|on>.png, and the faceplate alone at one component pixel per artwork
// pixel as composite_<off|on>_full.png. Every frame is the editor's own paint after a fixed
// number of ticks with fixed meter readings, so the files are the same on every run.

#include "OrvPanel.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <cmath>
#include <cstdio>

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Controls away from their defaults so that every pointer shows, and meter readings that
    // put the needles mid-scale: the upper in ZERO mode at -5, the lower in IN mode at -3.
    void setUpProcessor (OrvProcessor& processor, bool powerOn)
    {
        auto set = [&processor] (const char* id, float value)
        {
            auto& p = *processor.parameterState.getParameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        };

        set ("power", powerOn ? 1.0f : 0.0f);
        set ("inL", 14.0f);
        set ("thL", 7.5f);
        set ("thR", 2.0f);
        set ("tcL", 3.0f);
        set ("metR", 0.0f);
        set ("balL", 0.4f);
        set ("dcR", -0.7f);
        processor.meters.warmUp = powerOn ? 1.0f : 0.0f;
        processor.meters.gainReductionDb[0] = 5.0f;
        processor.meters.inputRms[1] = std::pow (10.0f, (-3.0f - 18.0f) / 20.0f);
    }

    constexpr int kSettleTicks = 240;
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: OrvArtReview OUTPUT_DIR [SCALE ...]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! outDir.createDirectory())
    {
        std::fprintf (stderr, "OrvArtReview: cannot create %s\n", argv[1]);
        return 1;
    }

    std::vector<float> scales;

    for (int i = 2; i < argc; ++i)
        scales.push_back (juce::String (argv[i]).getFloatValue());

    if (scales.empty())
        scales = { 0.5f, 0.7f, 1.0f, 2.0f };

    bool ok = true;

    for (const auto powerOn : { false, true })
    {
        const juce::String state (powerOn ? "on" : "off");

        for (const auto scale : scales)
        {
            OrvProcessor processor;
            setUpProcessor (processor, powerOn);
            processor.editorScale = scale;
            OrvEditor editor (processor);

            for (int i = 0; i < kSettleTicks; ++i)
                editor.timerCallback();

            const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            const auto name = "editor_" + juce::String (juce::roundToInt (scale * 100.0f)) + "_" + state + ".png";
            ok = writePng (image, outDir.getChildFile (name)) && ok;
        }

        // The faceplate alone at full artwork size.
        OrvProcessor processor;
        setUpProcessor (processor, powerOn);
        OrvPanel panel (processor);
        panel.setBounds (0, 0, layout::kArtworkWidth, layout::kArtworkHeight);

        for (int i = 0; i < kSettleTicks; ++i)
            panel.tick (1.0f / 60.0f);

        const auto full = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        ok = writePng (full, outDir.getChildFile ("composite_" + state + "_full.png")) && ok;
    }

    if (! ok)
        std::fprintf (stderr, "OrvArtReview: could not write every image to %s\n", argv[1]);

    return ok ? 0 : 1;
}
