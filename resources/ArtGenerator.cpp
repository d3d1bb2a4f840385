// Renders the faceplate artwork into a folder. Placeholder: plain images of the right sizes.

#include <juce_graphics/juce_graphics.h>

namespace
{
    struct ImageSpec
    {
        const char* fileName;
        int width, height;
        bool alpha;
    };

    constexpr ImageSpec kImages[] {
        { "panel.jpg", 3795, 2590, false },
        { "knob_big.png", 728, 728, true },
        { "knob_big_static.png", 728, 728, true },
        { "ch_met1.png", 872, 872, true },
        { "ch_met2.png", 884, 884, true },
        { "ch_tc1.png", 660, 660, true },
        { "ch_tc2.png", 660, 660, true },
        { "ch_agc.png", 576, 576, true },
        { "chs_met1.png", 484, 484, true },
        { "chs_met2.png", 490, 490, true },
        { "chs_tc1.png", 378, 378, true },
        { "chs_tc2.png", 378, 378, true },
        { "chs_agc.png", 336, 336, true },
        { "ch_pwr.png", 546, 546, true },
        { "chs_pwr.png", 303, 303, true },
        { "lamp_on.png", 443, 443, true },
        { "chassis_lit.png", 3135, 880, false },
        { "glass0.png", 495, 330, true },
        { "glass1.png", 495, 330, true },
        { "face_lit0.png", 510, 340, true },
        { "face_lit1.png", 510, 340, true },
        { "bloom0.png", 670, 500, true },
        { "bloom1.png", 670, 500, true },
        { "sheet_front.png", 1200, 1200, true },
        { "sheet_meter.png", 870, 870, true },
        { "sheet_brass.png", 2200, 1980, true },
        { "bar_wear.png", 3795, 170, true },
    };

    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.9f);
            return jpeg.writeImageToStream (image, out);
        }

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: OrvArtGen OUTPUT_DIR\n");
        return 2;
    }

    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    outDir.createDirectory();

    for (const auto& spec : kImages)
    {
        juce::Image image (spec.alpha ? juce::Image::ARGB : juce::Image::RGB, spec.width, spec.height, true);
        juce::Graphics g (image);
        g.fillAll (spec.alpha ? juce::Colours::transparentBlack : juce::Colour (0xff5a5f63));

        if (! writeImage (image, outDir.getChildFile (spec.fileName)))
        {
            std::fprintf (stderr, "OrvArtGen: cannot write %s\n", spec.fileName);
            return 1;
        }
    }

    return 0;
}
