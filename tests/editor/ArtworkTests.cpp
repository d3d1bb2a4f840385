// The embedded faceplate artwork: every resource is there under its name, decodes at its size,
// and its pictures agree with the geometry the faceplate draws them with (pivots, image angles,
// detent angles, the VU scale, the layer positions).

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr float kPi = 3.14159265358979f;

    juce::Image loadResource (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);

        if (data == nullptr || size <= 0)
            return {};

        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    float luma (juce::Colour c)
    {
        return 0.3f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue();
    }

    juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
    {
        const auto a = degrees * kPi / 180.0f;
        return { centre.x + radius * std::cos (a), centre.y + radius * std::sin (a) };
    }

    /** Colour at an image point, or transparent black outside the image. */
    juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
    {
        const auto x = (int) std::floor (p.x), y = (int) std::floor (p.y);

        if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
            return juce::Colours::transparentBlack;

        return image.getPixelAt (x, y);
    }

    /** Smallest and largest brightness along a short radial stretch. */
    std::pair<float, float> rayRange (const juce::Image& image, juce::Point<float> origin, float angle, float r0, float r1)
    {
        float lo = 1.0f, hi = 0.0f;

        for (auto r = r0; r <= r1; r += 0.5f)
        {
            const auto v = luma (pixelAt (image, polar (origin, r, angle)));
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }

        return { lo, hi };
    }

    float angleDifference (float a, float b, float period = 360.0f)
    {
        auto d = std::fmod (a - b, period);

        if (d > period * 0.5f)  d -= period;
        if (d < -period * 0.5f) d += period;
        return std::abs (d);
    }

    struct SwitchCase
    {
        const char* pointer;
        const char* shadow;
        float pivotX, pivotY, imageAngle;
        int margin;
        juce::Point<float> centre;
        std::vector<float> detents;
    };

    const std::vector<SwitchCase>& switches()
    {
        static const std::vector<SwitchCase> list {
            { "ch_met1_png", "chs_met1_png", 218.489f, 218.436f, -118.277f, 24, { 1542.489f, 497.436f }, { -119.1f, -88.6f, -58.6f } },
            { "ch_met2_png", "chs_met2_png", 221.492f, 221.525f, -90.085f, 24, { 1545.492f, 1260.525f }, { -119.1f, -88.6f, -58.6f } },
            { "ch_tc1_png", "chs_tc1_png", 165.499f, 165.493f, -142.114f, 24, { 3115.499f, 420.493f }, { -168.5f, -139.5f, -107.7f, -76.0f, -40.2f, -11.1f } },
            { "ch_tc2_png", "chs_tc2_png", 165.493f, 165.547f, -141.487f, 24, { 3115.493f, 1295.547f }, { -168.5f, -139.5f, -107.7f, -76.0f, -40.2f, -11.1f } },
            { "ch_agc_png", "chs_agc_png", 144.492f, 144.529f, -107.707f, 24, { 3115.492f, 858.529f }, { -107.1f, -73.0f } },
            { "ch_pwr_png", "chs_pwr_png", 136.793f, 136.784f, -118.264f, 15, { 530.198f, 500.944f }, { -130.0f, -50.0f } },
        };
        return list;
    }

    constexpr float kVuDb[11]  { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };
    constexpr float kVuAng[11] { -127.71f, -115.02f, -106.83f, -100.78f, -92.93f, -87.5f, -81.13f, -74.38f, -66.09f, -58.72f, -50.21f };
    const juce::Point<float> kMeterPivot[2] { { 989.25f, 685.5f }, { 989.25f, 1438.0f } };
    const juce::Rectangle<float> kMeterWindow[2] { { 755.0f, 285.0f, 475.0f, 286.25f }, { 755.0f, 1037.5f, 475.0f, 286.25f } };
}

//==============================================================================
TEST (Artwork, EveryResourceIsEmbeddedAndDecodesAtItsSize)
{
    struct Expected { const char* name; int width, height; bool alpha; };

    const Expected table[] {
        { "panel_jpg", 3795, 2590, false },       { "knob_big_png", 728, 728, true },
        { "knob_big_static_png", 728, 728, true }, { "ch_met1_png", 872, 872, true },
        { "ch_met2_png", 884, 884, true },        { "ch_tc1_png", 660, 660, true },
        { "ch_tc2_png", 660, 660, true },         { "ch_agc_png", 576, 576, true },
        { "chs_met1_png", 484, 484, true },       { "chs_met2_png", 490, 490, true },
        { "chs_tc1_png", 378, 378, true },        { "chs_tc2_png", 378, 378, true },
        { "chs_agc_png", 336, 336, true },        { "ch_pwr_png", 546, 546, true },
        { "chs_pwr_png", 303, 303, true },        { "lamp_on_png", 443, 443, true },
        { "chassis_lit_png", 3135, 880, false },  { "glass0_png", 495, 330, true },
        { "glass1_png", 495, 330, true },         { "face_lit0_png", 510, 340, true },
        { "face_lit1_png", 510, 340, true },      { "bloom0_png", 670, 500, true },
        { "bloom1_png", 670, 500, true },         { "sheet_front_png", 1200, 1200, true },
        { "sheet_meter_png", 870, 870, true },    { "sheet_brass_png", 2200, 1980, true },
        { "bar_wear_png", 3795, 170, true },
    };

    for (const auto& e : table)
    {
        SCOPED_TRACE (e.name);
        const auto image = loadResource (e.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        EXPECT_EQ (image.hasAlphaChannel(), e.alpha);
    }

    // The file formats themselves, not only what JUCE made of them.
    EXPECT_EQ ((int) (unsigned char) BinaryData::panel_jpg[0], 0xff);
    EXPECT_EQ ((int) (unsigned char) BinaryData::panel_jpg[1], 0xd8);
    EXPECT_EQ (std::memcmp (BinaryData::chassis_lit_png + 1, "PNG", 3), 0);
    EXPECT_EQ ((int) (unsigned char) BinaryData::chassis_lit_png[25], 2) << "colour type RGB, no alpha";
    EXPECT_EQ ((int) (unsigned char) BinaryData::glass0_png[25], 6) << "colour type RGBA";
}

TEST (Artwork, DialFontIsRobotoRegular)
{
    auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::DialFont_ttf, (size_t) BinaryData::DialFont_ttfSize);
    ASSERT_NE (face, nullptr);
    EXPECT_TRUE (face->getName().startsWith ("Roboto"));
    EXPECT_EQ (face->getStyle(), "Regular");
}

//==============================================================================
TEST (Artwork, SwitchPointersPointAtTheirImageAngleFromThePivot)
{
    for (const auto& s : switches())
    {
        SCOPED_TRACE (s.pointer);
        const auto image = loadResource (s.pointer);
        ASSERT_TRUE (image.isValid());
        const auto q = (float) image.getWidth() / (2.0f * s.pivotX);
        const juce::Point<float> pivot { s.pivotX * q, s.pivotY * q };

        // The cream line: the brightest opaque pixels. Their mean direction is the pointer's.
        double sx = 0, sy = 0;
        float farthest = 0, farthestAngle = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto dx = (float) x + 0.5f - pivot.x, dy = (float) y + 0.5f - pivot.y;

                if (c.getFloatAlpha() > 0.95f && luma (c) > 0.55f)
                {
                    sx += dx;
                    sy += dy;
                }

                if (c.getFloatAlpha() > 0.5f && std::hypot (dx, dy) > farthest)
                {
                    farthest = std::hypot (dx, dy);
                    farthestAngle = std::atan2 (dy, dx) * 180.0f / kPi;
                }
            }
        }

        const auto lineAngle = (float) (std::atan2 (sy, sx) * 180.0 / kPi);
        EXPECT_LT (angleDifference (lineAngle, s.imageAngle), 1.0f);
        EXPECT_LT (angleDifference (farthestAngle, s.imageAngle), 2.0f) << "the tip is the far end";

        // Nothing reaches past the hit circle's scale of the image, so rotation stays inside it.
        EXPECT_LT (farthest, pivot.x);
    }
}

TEST (Artwork, SwitchShadowsAreCentredAndFollowThePointer)
{
    for (const auto& s : switches())
    {
        SCOPED_TRACE (s.shadow);
        const auto image = loadResource (s.shadow);
        ASSERT_TRUE (image.isValid());
        const auto centre = s.pivotX + (float) s.margin;

        double sum = 0, sx = 0, sy = 0;
        float darkestAtCentre = image.getPixelAt ((int) centre, (int) centre).getFloatAlpha();

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y).getFloatAlpha();
                sum += a;
                sx += a * ((float) x + 0.5f - centre);
                sy += a * ((float) y + 0.5f - centre);
            }
        }

        ASSERT_GT (sum, 0.0);
        EXPECT_GT (darkestAtCentre, 0.5f) << "the knob body's shadow lies under the pivot";
        const auto angle = (float) (std::atan2 (sy, sx) * 180.0 / kPi);
        EXPECT_LT (angleDifference (angle, s.imageAngle), 3.0f) << "the pointer's shadow extends along the image angle";

        // The shadow fades out before the image edge, so turning it shows no cut corners.
        for (int i = 0; i < image.getWidth(); ++i)
        {
            EXPECT_LT (image.getPixelAt (i, 0).getFloatAlpha(), 0.02f);
            EXPECT_LT (image.getPixelAt (0, i).getFloatAlpha(), 0.02f);
        }
    }
}

TEST (Artwork, KnobIndicatorPointsAtItsImageAngleAndBothLayersAreCentred)
{
    const auto knob = loadResource ("knob_big_png");
    const auto still = loadResource ("knob_big_static_png");
    ASSERT_TRUE (knob.isValid());
    ASSERT_TRUE (still.isValid());

    const juce::Point<float> pivot { 364.0f, 364.0f };
    double sx = 0, sy = 0;

    for (int y = 0; y < knob.getHeight(); ++y)
    {
        for (int x = 0; x < knob.getWidth(); ++x)
        {
            const auto c = knob.getPixelAt (x, y);

            if (c.getFloatAlpha() > 0.95f && luma (c) > 0.5f)
            {
                sx += (float) x + 0.5f - pivot.x;
                sy += (float) y + 0.5f - pivot.y;
            }
        }
    }

    EXPECT_LT (angleDifference ((float) (std::atan2 (sy, sx) * 180.0 / kPi), -36.872f), 0.5f);

    // The static layer is round about the pivot: opaque at equal distances in every direction.
    for (float a = 0.0f; a < 360.0f; a += 15.0f)
    {
        EXPECT_GT (pixelAt (still, polar (pivot, 280.0f, a)).getFloatAlpha(), 0.99f) << a;
        EXPECT_LT (pixelAt (still, polar (pivot, 362.0f, a)).getFloatAlpha(), 0.2f) << a;
    }
}

//==============================================================================
TEST (Artwork, SheetFramesTurnTheSlotByEqualSteps)
{
    struct Sheet { const char* name; int side, perRow, count; float headFraction; };
    const Sheet sheets[] { { "sheet_front_png", 200, 6, 36, 0.27f }, { "sheet_meter_png", 145, 6, 36, 0.2f },
                           { "sheet_brass_png", 220, 10, 90, 0.36f } };

    for (const auto& sheet : sheets)
    {
        const auto image = loadResource (sheet.name);
        ASSERT_TRUE (image.isValid());
        const auto step = 180.0f / (float) sheet.count;

        for (auto i : { 0, 1, 2, sheet.count / 4, sheet.count / 2 + 1, sheet.count - 1 })
        {
            SCOPED_TRACE (juce::String (sheet.name) + " frame " + juce::String (i));
            const auto frame = image.getClippedImage ({ sheet.side * (i % sheet.perRow), sheet.side * (i / sheet.perRow), sheet.side, sheet.side });
            const juce::Point<float> centre { (float) sheet.side * 0.5f, (float) sheet.side * 0.5f };
            const auto radius = (float) sheet.side * sheet.headFraction * 0.6f;

            // The slot: pixels of the head well below its mean brightness. The main axis of their
            // spread about the centre is the slot's direction.
            double mean = 0.0, count = 0.0;

            for (int y = 0; y < sheet.side; ++y)
            {
                for (int x = 0; x < sheet.side; ++x)
                {
                    const auto r = std::hypot ((float) x + 0.5f - centre.x, (float) y + 0.5f - centre.y);

                    if (r > radius * 0.3f && r < radius)
                    {
                        mean += luma (frame.getPixelAt (x, y));
                        count += 1.0;
                    }
                }
            }

            mean /= count;
            double sxx = 0, syy = 0, sxy = 0;

            for (int y = 0; y < sheet.side; ++y)
            {
                for (int x = 0; x < sheet.side; ++x)
                {
                    const auto dx = (float) x + 0.5f - centre.x, dy = (float) y + 0.5f - centre.y;
                    const auto r = std::hypot (dx, dy);

                    if (r > radius * 0.3f && r < radius)
                    {
                        const auto w = std::max (0.0, 0.6 * mean - luma (frame.getPixelAt (x, y)));
                        sxx += w * dx * dx;
                        syy += w * dy * dy;
                        sxy += w * dx * dy;
                    }
                }
            }

            const auto best = (float) (0.5 * std::atan2 (2.0 * sxy, sxx - syy) * 180.0 / kPi);

            EXPECT_LT (angleDifference (best, (float) i * step, 180.0f), std::min (1.0f, step * 0.4f));
            EXPECT_LT (frame.getPixelAt (2, 2).getFloatAlpha(), 0.01f) << "corners stay clear for rotation";
        }
    }
}

//==============================================================================
TEST (Artwork, VuScalesPrintTheirTicksAtTheNeedleAngles)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    for (int meter = 0; meter < 2; ++meter)
    {
        const auto lit = loadResource (meter == 0 ? "face_lit0_png" : "face_lit1_png");
        ASSERT_TRUE (lit.isValid());
        const juce::Point<float> litOrigin { 740.0f, meter == 0 ? 250.0f : 1002.0f };

        struct Face { const juce::Image* image; juce::Point<float> pivot; const char* name; };
        const Face faces[] { { &panel, kMeterPivot[meter], "panel" }, { &lit, kMeterPivot[meter] - litOrigin, "lit face" } };

        for (const auto& face : faces)
        {
            for (int i = 0; i < 11; ++i)
            {
                SCOPED_TRACE (juce::String (face.name) + " meter " + juce::String (meter) + " at " + juce::String (kVuDb[i]) + " dB");

                // Between the arc and the figures only the main ticks reach (radius ~310..318).
                float inkOnTick = 1.0f;
                juce::Colour tickColour;

                for (float da = -0.3f; da <= 0.3f; da += 0.1f)
                {
                    for (float r = 310.0f; r <= 317.0f; r += 0.5f)
                    {
                        const auto c = pixelAt (*face.image, polar (face.pivot, r, kVuAng[i] + da));
                        if (luma (c) < inkOnTick)
                        {
                            inkOnTick = luma (c);
                            tickColour = c;
                        }
                    }
                }

                const auto paperBefore = rayRange (*face.image, face.pivot, kVuAng[i] - 2.0f, 310.0f, 317.0f).first;
                const auto paperAfter = rayRange (*face.image, face.pivot, kVuAng[i] + 2.0f, 310.0f, 317.0f).first;
                EXPECT_LT (inkOnTick, std::min (paperBefore, paperAfter) - 0.2f);

                if (kVuDb[i] > 0.0f)
                {
                    EXPECT_GT (tickColour.getFloatRed(), tickColour.getFloatGreen() + 0.2f) << "red zone above 0";
                }
            }
        }
    }
}

TEST (Artwork, LitLayersMatchTheWindowsAndThePanelBeneath)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    for (int meter = 0; meter < 2; ++meter)
    {
        SCOPED_TRACE (meter);
        const auto window = kMeterWindow[meter];
        const auto face = loadResource (meter == 0 ? "face_lit0_png" : "face_lit1_png");
        const auto glass = loadResource (meter == 0 ? "glass0_png" : "glass1_png");
        const auto bloom = loadResource (meter == 0 ? "bloom0_png" : "bloom1_png");
        const juce::Point<float> faceAt { 740.0f, window.getY() - 35.0f };
        const juce::Point<float> glassAt { 745.0f, window.getY() - 25.0f };
        const juce::Point<float> bloomAt { 660.0f, window.getY() - 115.0f };

        // The lit face covers the window and nothing outside it; on bare paper it is brighter
        // than the unlit face of the panel.
        const juce::Point<float> paper[] { window.getTopLeft() + juce::Point<float> (20.0f, 20.0f),
                                           window.getBottomLeft() + juce::Point<float> (60.0f, -30.0f),
                                           window.getBottomRight() - juce::Point<float> (20.0f, 20.0f) };

        for (auto p : paper)
        {
            EXPECT_GT (pixelAt (face, p - faceAt).getFloatAlpha(), 0.99f);
            EXPECT_GT (luma (pixelAt (face, p - faceAt)), luma (pixelAt (panel, p)) + 0.1f) << "backlit is brighter";
        }

        EXPECT_GT (pixelAt (face, window.getCentre() - faceAt).getFloatAlpha(), 0.99f);
        EXPECT_LT (pixelAt (glass, window.getCentre() - glassAt).getFloatAlpha(), 0.3f) << "the needle shows through the glass";

        const juce::Point<float> outside[] { { window.getX() - 8.0f, window.getCentreY() }, { window.getRight() + 8.0f, window.getCentreY() },
                                             { window.getCentreX(), window.getY() - 8.0f }, { window.getCentreX(), window.getBottom() + 8.0f } };

        for (auto p : outside)
        {
            EXPECT_LT (pixelAt (face, p - faceAt).getFloatAlpha(), 0.01f);
            EXPECT_LT (pixelAt (glass, p - glassAt).getFloatAlpha(), 0.01f);
        }

        // The bloom is strongest around the window and gone at its own edges.
        EXPECT_GT (pixelAt (bloom, window.getCentre() - bloomAt).getFloatAlpha(), 0.03f);

        for (int x = 0; x < bloom.getWidth(); x += 10)
        {
            EXPECT_LT (bloom.getPixelAt (x, 0).getFloatAlpha(), 0.01f);
            EXPECT_LT (bloom.getPixelAt (x, bloom.getHeight() - 1).getFloatAlpha(), 0.01f);
        }
    }

    // The lamp: a bright jewel over the panel's dark one, its glow fading out inside the image.
    const auto lamp = loadResource ("lamp_on_png");
    const juce::Point<float> jewel { 529.5f, 685.5f };
    const auto litJewel = pixelAt (lamp, jewel - juce::Point<float> (308.0f, 464.0f));
    EXPECT_GT (litJewel.getFloatAlpha(), 0.99f);
    EXPECT_GT (litJewel.getFloatRed(), 0.8f);
    EXPECT_LT (luma (pixelAt (panel, jewel)), 0.3f);
    EXPECT_LT (lamp.getPixelAt (0, 221).getFloatAlpha(), 0.01f);
    EXPECT_LT (lamp.getPixelAt (221, 0).getFloatAlpha(), 0.01f);

    // The lit chassis is the panel's own scene: equal on the painted border, brighter at the tubes.
    const auto chassis = loadResource ("chassis_lit_png");
    const juce::Point<float> origin { 330.0f, 1650.0f };

    for (auto p : { juce::Point<float> (345.0f, 1670.0f), juce::Point<float> (2000.0f, 1668.0f), juce::Point<float> (3450.0f, 2515.0f) })
    {
        const auto a = pixelAt (chassis, p - origin), b = pixelAt (panel, p);
        EXPECT_NEAR (a.getFloatRed(), b.getFloatRed(), 0.05f);
        EXPECT_NEAR (a.getFloatGreen(), b.getFloatGreen(), 0.05f);
        EXPECT_NEAR (a.getFloatBlue(), b.getFloatBlue(), 0.05f);
    }

    float litSum = 0.0f, darkSum = 0.0f;

    for (int x = 450; x < 2400; x += 7)
    {
        for (int y = 1800; y < 2380; y += 7)
        {
            litSum += luma (chassis.getPixelAt (x - 330, y - 1650));
            darkSum += luma (panel.getPixelAt (x, y));
        }
    }

    EXPECT_GT (litSum, darkSum * 1.5f);
}

//==============================================================================
TEST (Artwork, PanelLegendsMarkTheDetentAngles)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    auto expectTickAt = [&panel] (juce::Point<float> centre, float angle, float r0, float r1, float gap)
    {
        const auto onTick = rayRange (panel, centre, angle, r0, r1).second;
        const auto before = rayRange (panel, centre, angle - gap, r0, r1).second;
        const auto after = rayRange (panel, centre, angle + gap, r0, r1).second;
        EXPECT_GT (onTick, std::max (before, after) + 0.25f) << "tick at " << angle;
    };

    const juce::Point<float> inputKnobs[] { { 2049.643f, 505.353f }, { 2049.605f, 1259.795f } };
    const juce::Point<float> thresholdKnobs[] { { 2579.141f, 506.252f }, { 2578.59f, 1261.473f } };

    for (auto centre : inputKnobs)
        for (int step = 0; step <= 20; ++step)
            expectTickAt (centre, (float) (step - 10) * 14.9f - 90.0f, 178.0f, 188.0f, 7.0f);

    for (auto centre : thresholdKnobs)
        for (int i = 0; i <= 10; ++i)
            expectTickAt (centre, 123.0f + (420.6f - 123.0f) * (float) i / 10.0f, 178.0f, 188.0f, 3.7f);

    // Switch detents: a mark just outside each pointer's reach.
    const float hitRadius[] { 135.0f, 135.0f, 105.0f, 105.0f, 100.0f, 85.0f };
    int index = 0;

    for (const auto& s : switches())
    {
        const auto reach = 0.97f * hitRadius[index++];

        for (auto angle : s.detents)
            expectTickAt (s.centre, angle, reach + 5.0f, reach + 13.0f, 9.0f);
    }
}
