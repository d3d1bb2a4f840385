// Renders the faceplate artwork into a folder:
//   OrvArtGen OUTPUT_DIR   writes the 27 images
// ORV_ART_VERBOSE=1 in the environment prints the time each image takes.

#include "ArtObjects.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first.
    // Returns false if the file cannot be opened or the encoder fails.
    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        // The extension picks the format: .jpg is written as JPEG at quality 0.92, and anything
        // else as PNG.
        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.92f);
            return jpeg.writeImageToStream (image, out);
        }

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    // One file to produce. render builds its canvas only when called, and alpha picks an ARGB
    // image or an opaque RGB one.
    struct Output
    {
        juce::String fileName;
        std::function<art::Canvas()> render;
        bool alpha;
        bool usesText = false;   // text goes through the font engine, which stays on one thread
    };

    std::vector<Output> outputs()
    {
        using namespace art;
        // The panel is the only JPEG. It, chassis_lit and both face_lit images are the four
        // entries marked as using text.
        std::vector<Output> list {
            { "panel.jpg", [] { Canvas c (layout::kArtworkWidth, layout::kArtworkHeight); renderPanel (c, {}); return c; }, false, true },
            { "knob_big.png", [] { return renderKnob (false); }, true },
            { "knob_big_static.png", [] { return renderKnob (true); }, true },
        };

        auto fileOf = [] (const char* baseName) { return juce::String (baseName) + ".png"; };

        // Each switch yields two files, a pointer and its shadow. The closures capture the index
        // by value, so each one looks up its own switch when it runs.
        for (size_t i = 0; i < layout::kSwitches.size(); ++i)
        {
            list.push_back ({ fileOf (layout::kSwitches[i].image), [i] { return renderSwitchPointer (layout::kSwitches[i]); }, true });
            list.push_back ({ fileOf (layout::kSwitches[i].shadow), [i] { return renderSwitchShadow (layout::kSwitches[i]); }, true });
        }
        list.push_back ({ "lamp_on.png", [] { return renderLampOn(); }, true });
        list.push_back ({ "chassis_lit.png", [] { return renderChassisLit(); }, false, true });
        list.push_back ({ "glass0.png", [] { return renderGlass (0); }, true });
        list.push_back ({ "glass1.png", [] { return renderGlass (1); }, true });
        list.push_back ({ "face_lit0.png", [] { return renderFaceLit (0); }, true, true });
        list.push_back ({ "face_lit1.png", [] { return renderFaceLit (1); }, true, true });
        list.push_back ({ "bloom0.png", [] { return renderBloom (0); }, true });
        list.push_back ({ "bloom1.png", [] { return renderBloom (1); }, true });
        list.push_back ({ fileOf (layout::kSheets[0].image), [] { return renderScrewSheet (0); }, true });
        list.push_back ({ fileOf (layout::kSheets[1].image), [] { return renderScrewSheet (1); }, true });
        list.push_back ({ fileOf (layout::kSheets[2].image), [] { return renderScrewSheet (2); }, true });
        list.push_back ({ "bar_wear.png", [] { return renderBarWear(); }, true });
        return list;
    }

}

int main (int argc, char* argv[])
{
    // Without an output directory, the program prints usage and exits with 2.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: OrvArtGen OUTPUT_DIR\n");
        return 2;
    }

    // Keeps JUCE's GUI subsystems, which the image, font and graphics code rely on, initialised
    // for the whole of main.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    outDir.createDirectory();

    // Any non-empty value turns the timing output on.
    const bool verbose = juce::SystemStats::getEnvironmentVariable ("ORV_ART_VERBOSE", {}).isNotEmpty();

    // Each image is rendered and written on its own; the pictures without text are made on a
    // second thread meanwhile. Every image's pixels depend only on its own code, so the files
    // are the same whatever the timing.
    auto produce = [&outDir, verbose] (const Output& output)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The canvas is rendered and converted before writing, so the verbose line can report the
        // two times separately.
        const auto image = output.render().toImage (output.alpha);
        const auto rendered = juce::Time::getMillisecondCounterHiRes();

        // A write failure is reported, but the remaining outputs are still produced.
        if (! writeImage (image, outDir.getChildFile (output.fileName)))
        {
            std::fprintf (stderr, "OrvArtGen: cannot write %s\n", output.fileName.toRawUTF8());
            return false;
        }

        if (verbose)
            std::fprintf (stderr, "%-22s render %6.0f ms, write %6.0f ms\n", output.fileName.toRawUTF8(), rendered - start,
                          juce::Time::getMillisecondCounterHiRes() - rendered);

        return true;
    };

    const auto list = outputs();
    // Atomic because the plain thread sets it while the main thread runs its own loop.
    std::atomic<bool> plainOk { true };

    // usesText sends each output to exactly one of the two loops: this thread or the main thread.
    std::thread plain ([&]
    {
        for (const auto& output : list)
            if (! output.usesText && ! produce (output))
                plainOk = false;
    });

    bool textOk = true;

    for (const auto& output : list)
        if (output.usesText && ! produce (output))
            textOk = false;

    // Joined before plainOk is read, so every plain image has finished.
    plain.join();

    // Exits with 1 if any image failed to write, and 0 when all succeeded.
    if (! (textOk && plainOk))
        return 1;

    return 0;
}
