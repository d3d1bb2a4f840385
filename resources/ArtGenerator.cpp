// Renders the faceplate artwork into a folder:
//   OrvArtGen OUTPUT_DIR              writes the 27 images
//   OrvArtGen OUTPUT_DIR --composite  also stacks them as the editor does, power off and on,
//                                     into composite_*.png for looking at

#include "ArtObjects.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.92f);
            return jpeg.writeImageToStream (image, out);
        }

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    struct Output
    {
        const char* fileName;
        std::function<art::Canvas()> render;
        bool alpha;
        bool usesText = false;   // text goes through the font engine, which stays on one thread
    };

    std::vector<Output> outputs()
    {
        using namespace art;
        std::vector<Output> list {
            { "panel.jpg", [] { Canvas c (3795, 2590); renderPanel (c, {}); return c; }, false, true },
            { "knob_big.png", [] { return renderKnob (false); }, true },
            { "knob_big_static.png", [] { return renderKnob (true); }, true },
        };

        for (int i = 0; i < 5; ++i)
            list.push_back ({ layout::kSwitches[i].pointerFile, [i] { return renderSwitchPointer (layout::kSwitches[i]); }, true });

        for (int i = 0; i < 5; ++i)
            list.push_back ({ layout::kSwitches[i].shadowFile, [i] { return renderSwitchShadow (layout::kSwitches[i]); }, true });

        list.push_back ({ layout::kSwitches[5].pointerFile, [] { return renderSwitchPointer (layout::kSwitches[5]); }, true });
        list.push_back ({ layout::kSwitches[5].shadowFile, [] { return renderSwitchShadow (layout::kSwitches[5]); }, true });
        list.push_back ({ "lamp_on.png", [] { return renderLampOn(); }, true });
        list.push_back ({ "chassis_lit.png", [] { return renderChassisLit(); }, false, true });
        list.push_back ({ "glass0.png", [] { return renderGlass (0); }, true });
        list.push_back ({ "glass1.png", [] { return renderGlass (1); }, true });
        list.push_back ({ "face_lit0.png", [] { return renderFaceLit (0); }, true, true });
        list.push_back ({ "face_lit1.png", [] { return renderFaceLit (1); }, true, true });
        list.push_back ({ "bloom0.png", [] { return renderBloom (0); }, true });
        list.push_back ({ "bloom1.png", [] { return renderBloom (1); }, true });
        list.push_back ({ "sheet_front.png", [] { return renderScrewSheet (0); }, true });
        list.push_back ({ "sheet_meter.png", [] { return renderScrewSheet (1); }, true });
        list.push_back ({ "sheet_brass.png", [] { return renderScrewSheet (2); }, true });
        list.push_back ({ "bar_wear.png", [] { return renderBarWear(); }, true });
        return list;
    }

    //==========================================================================
    // The faceplate stacked as the editor layers it, at full artwork size.
    juce::Image composite (const juce::File& dir, bool powerOn)
    {
        using namespace art;
        auto load = [&dir] (const char* name) { return juce::ImageFileFormat::loadFrom (dir.getChildFile (name)); };

        juce::Image out (juce::Image::ARGB, 3795, 2590, true);
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageAt (load ("panel.jpg"), 0, 0);

        auto layer = [&g, &load] (const char* name, float x, float y, float opacity)
        {
            g.setOpacity (opacity);
            g.drawImageTransformed (load (name), juce::AffineTransform::translation (x, y));
            g.setOpacity (1.0f);
        };

        // Needles at a few readings when on, at rest when off.
        const float needles[2] { powerOn ? layout::kVuAng[7] : -127.28f, powerOn ? layout::kVuAng[3] : -127.28f };

        if (powerOn)
        {
            layer ("chassis_lit.png", 330.0f, 1650.0f, 1.0f);
            layer ("face_lit0.png", 740.0f, 250.0f, 1.0f);
            layer ("face_lit1.png", 740.0f, 1002.0f, 1.0f);
        }

        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (layout::kMeterWindow[i].toNearestInt());
            const auto p = layout::kMeterPivot[i];
            const auto a = polar (p, 137.5f, needles[i]), b = polar (p, 302.5f, needles[i]);
            g.setColour (juce::Colour (0x473d290a));
            g.drawLine ({ a + juce::Point<float> (3.75f, 5.0f), b + juce::Point<float> (3.75f, 5.0f) }, 6.0375f);
            juce::Path path;
            path.startNewSubPath (a);
            path.lineTo (b);
            g.setColour (juce::Colour (0xff17130f));
            g.strokePath (path, juce::PathStrokeType (5.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        layer ("glass0.png", 745.0f, 260.0f, 1.0f);
        if (powerOn) layer ("bloom0.png", 660.0f, 170.0f, 0.78f);
        layer ("glass1.png", 745.0f, 1012.0f, 1.0f);
        if (powerOn) layer ("bloom1.png", 660.0f, 922.0f, 0.78f);
        if (powerOn) layer ("lamp_on.png", 308.0f, 464.0f, 1.0f);

        // Knobs at their defaults: input step 10, threshold 5.
        const auto knob = load ("knob_big.png"), knobStatic = load ("knob_big_static.png");
        const float knobAngles[4] { layout::inputDetent (10), layout::inputDetent (10), 271.8f, 271.8f };

        for (int i = 0; i < 4; ++i)
        {
            const auto c = layout::kKnobCentre[i];
            const auto place = juce::AffineTransform::translation (-364.0f, -364.0f).scaled (0.5f);
            g.drawImageTransformed (knobStatic, place.translated (c));
            g.drawImageTransformed (knob, place.rotated (degToRad (knobAngles[i] - layout::kKnobImageAngle)).translated (c));
        }

        // Switches at their defaults: ZERO, position 2, LEFT-RIGHT, power as asked.
        const float switchAngles[6] { -88.6f, -88.6f, -139.5f, -139.5f, -107.1f, powerOn ? -50.0f : -130.0f };

        for (int i = 0; i < 6; ++i)
        {
            const auto& s = layout::kSwitches[i];
            const auto pointer = load (s.pointerFile), shadow = load (s.shadowFile);
            const auto r = degToRad (switchAngles[i] - s.imageAngle);
            const auto q = (float) pointer.getWidth() / (2.0f * s.pivotX);
            g.drawImageTransformed (shadow, juce::AffineTransform::translation (-(s.pivotX + (float) s.margin), -(s.pivotY + (float) s.margin))
                                                .rotated (r).translated (s.centreX + 3.0f, s.centreY + 5.0f));
            g.drawImageTransformed (pointer, juce::AffineTransform::translation (-s.pivotX * q, -s.pivotY * q)
                                                 .scaled (1.0f / q).rotated (r).translated (s.centreX, s.centreY));
        }

        // Trims at 0: the frame is chosen by the screw's phase alone.
        const char* sheets[] { "sheet_front.png", "sheet_meter.png", "sheet_brass.png" };
        const int sides[] { 200, 145, 220 }, perRow[] { 6, 6, 10 }, counts[] { 36, 36, 90 };
        const float phases[] { 80, 65, 95, 72, 40, 120, 20, 150, 100 };

        for (int i = 0; i < 9; ++i)
        {
            const auto& t = layout::kTrims[i];
            const auto sheet = load (sheets[t.sheet]);
            const auto n = counts[t.sheet], side = sides[t.sheet];
            const auto step = 180.0f / (float) n;
            const auto a = phases[i] - 180.0f * std::floor (phases[i] / 180.0f);
            const auto frame = juce::jlimit (0, n - 1, (int) std::floor (a / step));
            const auto image = sheet.getClippedImage ({ side * (frame % perRow[t.sheet]), side * (frame / perRow[t.sheet]), side, side });
            g.drawImageTransformed (image, juce::AffineTransform::translation (-(float) side * 0.5f, -(float) side * 0.5f)
                                               .rotated (degToRad (a - (float) frame * step))
                                               .scaled ((float) t.tile / (float) side)
                                               .translated (t.x, t.y));
        }

        return out;
    }

    juce::Image scaled (const juce::Image& image, float factor)
    {
        juce::Image out (juce::Image::ARGB, juce::roundToInt ((float) image.getWidth() * factor),
                         juce::roundToInt ((float) image.getHeight() * factor), true);
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (factor));
        return out;
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: OrvArtGen OUTPUT_DIR [--composite]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    outDir.createDirectory();

    const bool verbose = juce::SystemStats::getEnvironmentVariable ("ORV_ART_VERBOSE", {}).isNotEmpty();

    // Each image is rendered and written on its own; the pictures without text are made on a
    // second thread meanwhile. Every image's pixels depend only on its own code, so the files
    // are the same whatever the timing.
    auto produce = [&outDir, verbose] (const Output& output)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto image = output.render().toImage (output.alpha);
        const auto rendered = juce::Time::getMillisecondCounterHiRes();

        if (! writeImage (image, outDir.getChildFile (output.fileName)))
        {
            std::fprintf (stderr, "OrvArtGen: cannot write %s\n", output.fileName);
            return false;
        }

        if (verbose)
            std::fprintf (stderr, "%-22s render %6.0f ms, write %6.0f ms\n", output.fileName, rendered - start,
                          juce::Time::getMillisecondCounterHiRes() - rendered);

        return true;
    };

    const auto list = outputs();
    std::atomic<bool> plainOk { true };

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

    plain.join();

    if (! (textOk && plainOk))
        return 1;

    if (argc > 2 && juce::String (argv[2]) == "--composite")
    {
        for (auto on : { false, true })
        {
            const auto full = composite (outDir, on);
            const juce::String suffix (on ? "on" : "off");
            writeImage (full, outDir.getChildFile ("composite_" + suffix + "_full.png"));
            writeImage (scaled (full, 0.4f), outDir.getChildFile ("composite_" + suffix + ".png"));
        }
    }

    return 0;
}
