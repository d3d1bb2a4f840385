// The embedded faceplate artwork: every resource is there under its name, decodes at its size,
// and its pictures agree with the geometry the faceplate draws them with (pivots, image angles,
// detent angles, the VU scale, the layer positions).

#include "FaceplateLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr float kPi = 3.14159265358979f;

    // A missing or empty resource gives an invalid image, which every caller checks with
    // ASSERT_TRUE.
    juce::Image loadResource (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);

        if (data == nullptr || size <= 0)
            return {};

        // JUCE picks the decoder from the data itself.
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    float luma (juce::Colour c)
    {
        // These weights give white a luma of 1 and black a luma of 0.
        return 0.3f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue();
    }

    // Angles are in degrees from +x with y growing downward, so positive angles turn clockwise on
    // screen.
    juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
    {
        const auto a = degrees * kPi / 180.0f;
        return { centre.x + radius * std::cos (a), centre.y + radius * std::sin (a) };
    }

    /** Colour at an image point, or transparent black outside the image. */
    juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
    {
        // Flooring rather than truncating keeps a point such as -0.5 outside the image instead of
        // mapping it to pixel 0.
        const auto x = (int) std::floor (p.x), y = (int) std::floor (p.y);

        if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
            return juce::Colours::transparentBlack;

        return image.getPixelAt (x, y);
    }

    /** Smallest and largest brightness along a short radial stretch. */
    std::pair<float, float> rayRange (const juce::Image& image, juce::Point<float> origin, float angle, float r0, float r1)
    {
        // The start values are each replaced by the first sample. If r0 > r1 there are no samples
        // and the pair comes back as (1, 0).
        float lo = 1.0f, hi = 0.0f;

        for (auto r = r0; r <= r1; r += 0.5f)
        {
            const auto v = luma (pixelAt (image, polar (origin, r, angle)));
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }

        return { lo, hi };
    }

    // The difference is wrapped into half a period either way before taking its size. For example,
    // 359 against 1 gives fmod 358, which becomes -2, so the result is 2. With a 180-degree
    // period, 170 against 5 gives 15.
    float angleDifference (float a, float b, float period = 360.0f)
    {
        auto d = std::fmod (a - b, period);

        if (d > period * 0.5f)  d -= period;
        if (d < -period * 0.5f) d += period;
        return std::abs (d);
    }

    // Embedded PNGs are named with the base name plus "_png".
    juce::String resourceOf (const char* baseName)   { return juce::String (baseName) + "_png"; }

    juce::Point<float> artPoint (layout::Point p)     { return { p.x, p.y }; }
    juce::Rectangle<float> artRect (layout::Rect r)   { return { r.x, r.y, r.w, r.h }; }
}

//==============================================================================
TEST (Artwork, EveryResourceIsEmbeddedAndDecodesAtItsSize)
{
    struct Expected { juce::String name; int width, height; bool alpha; };
    using namespace layout;

    // Overlay layers are PNGs with alpha, sized by their layout rectangle.
    auto layer = [] (const char* name, Rect r) { return Expected { name, (int) r.w, (int) r.h, true }; };

    std::vector<Expected> table {
        { "panel_jpg", kArtworkWidth, kArtworkHeight, false },
        { "knob_big_png", kKnobImageSize, kKnobImageSize, true },
        { "knob_big_static_png", kKnobImageSize, kKnobImageSize, true },
        { "chassis_lit_png", (int) kChassisLit.w, (int) kChassisLit.h, false },
        layer ("lamp_on_png", kLamp),
        layer ("glass0_png", kGlass[0]), layer ("glass1_png", kGlass[1]),
        layer ("face_lit0_png", kFaceLit[0]), layer ("face_lit1_png", kFaceLit[1]),
        layer ("bloom0_png", kBloom[0]), layer ("bloom1_png", kBloom[1]),
        { "bar_wear_png", kArtworkWidth, kBarWearHeight, true },
    };

    for (const auto& s : kSwitches)
    {
        table.push_back ({ resourceOf (s.image), s.imageSize, s.imageSize, true });
        table.push_back ({ resourceOf (s.shadow), s.shadowSize, s.shadowSize, true });
    }

    for (const auto& sheet : kSheets)
        table.push_back ({ resourceOf (sheet.image), sheet.width(), sheet.height(), true });

    // The fixed list holds 12 entries, so the switches (two pictures each) and the sheets (one
    // each) must add 15 between them.
    ASSERT_EQ (table.size(), 27u) << "every embedded picture";

    for (const auto& e : table)
    {
        SCOPED_TRACE (e.name);
        const auto image = loadResource (e.name.toRawUTF8());
        // An ASSERT ends the whole test at the first missing picture, not just this entry.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.width);
        EXPECT_EQ (image.getHeight(), e.height);
        EXPECT_EQ (image.hasAlphaChannel(), e.alpha);
    }

    // The file formats themselves, not only what JUCE made of them.
    EXPECT_EQ ((int) (unsigned char) BinaryData::panel_jpg[0], 0xff);
    EXPECT_EQ ((int) (unsigned char) BinaryData::panel_jpg[1], 0xd8);
    // A PNG signature has "PNG" in bytes 1 to 3. Byte 25 is the colour type in the IHDR chunk: 2
    // is RGB and 6 is RGBA.
    EXPECT_EQ (std::memcmp (BinaryData::chassis_lit_png + 1, "PNG", 3), 0);
    EXPECT_EQ ((int) (unsigned char) BinaryData::chassis_lit_png[25], 2) << "colour type RGB, no alpha";
    EXPECT_EQ ((int) (unsigned char) BinaryData::glass0_png[25], 6) << "colour type RGBA";
}

TEST (Artwork, DialFontIsRobotoRegular)
{
    // The font is loaded from memory, and only its family prefix and its style are checked.
    auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::DialFont_ttf, (size_t) BinaryData::DialFont_ttfSize);
    ASSERT_NE (face, nullptr);
    EXPECT_TRUE (face->getName().startsWith ("Roboto"));
    EXPECT_EQ (face->getStyle(), "Regular");
}

//==============================================================================
TEST (Artwork, SwitchPointersPointAtTheirImageAngleFromThePivot)
{
    for (const auto& s : layout::kSwitches)
    {
        SCOPED_TRACE (s.image);
        const auto image = loadResource (resourceOf (s.image).toRawUTF8());
        ASSERT_TRUE (image.isValid());
        // q converts layout units into image pixels. The pivot's x is taken to lie at half the
        // image width.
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
                // Offsets are measured from pixel centres.
                const auto dx = (float) x + 0.5f - pivot.x, dy = (float) y + 0.5f - pivot.y;

                // Only near-opaque, bright pixels (the cream line) count toward the direction.
                // Their summed offsets point the way the line runs.
                if (c.getFloatAlpha() > 0.95f && luma (c) > 0.55f)
                {
                    sx += dx;
                    sy += dy;
                }

                // The farthest half-opaque pixel of any colour marks the tip.
                if (c.getFloatAlpha() > 0.5f && std::hypot (dx, dy) > farthest)
                {
                    farthest = std::hypot (dx, dy);
                    farthestAngle = std::atan2 (dy, dx) * 180.0f / kPi;
                }
            }
        }

        const auto lineAngle = (float) (std::atan2 (sy, sx) * 180.0 / kPi);
        // The direction is in the same clockwise-from-+x degrees as the layout's imageAngle.
        EXPECT_LT (angleDifference (lineAngle, s.imageAngle), 1.0f);
        EXPECT_LT (angleDifference (farthestAngle, s.imageAngle), 2.0f) << "the tip is the far end";

        // Nothing reaches past the hit circle's scale of the image, so rotation stays inside it.
        EXPECT_LT (farthest, pivot.x);
    }
}

TEST (Artwork, SwitchShadowsAreCentredAndFollowThePointer)
{
    for (const auto& s : layout::kSwitches)
    {
        SCOPED_TRACE (s.shadow);
        const auto image = loadResource (resourceOf (s.shadow).toRawUTF8());
        ASSERT_TRUE (image.isValid());
        // The shadow image's centre is the pivot offset by the margin on each side.
        const auto centre = s.pivotX + (float) s.margin;

        double sum = 0, sx = 0, sy = 0;
        float darkestAtCentre = image.getPixelAt ((int) centre, (int) centre).getFloatAlpha();

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y).getFloatAlpha();
                // This is an alpha-weighted centroid about the centre. Its direction shows where
                // the shadow's mass leans: toward the pointer.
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

    const auto q = (float) knob.getWidth() / (2.0f * layout::kKnobPivot);
    const juce::Point<float> pivot { layout::kKnobPivot * q, layout::kKnobPivot * q };
    double sx = 0, sy = 0;

    for (int y = 0; y < knob.getHeight(); ++y)
    {
        for (int x = 0; x < knob.getWidth(); ++x)
        {
            const auto c = knob.getPixelAt (x, y);

            // Brightness above 0.5 picks out the indicator, a slightly lower bar than the
            // switches' 0.55.
            if (c.getFloatAlpha() > 0.95f && luma (c) > 0.5f)
            {
                sx += (float) x + 0.5f - pivot.x;
                sy += (float) y + 0.5f - pivot.y;
            }
        }
    }

    EXPECT_LT (angleDifference ((float) (std::atan2 (sy, sx) * 180.0 / kPi), layout::kKnobImageAngle), 0.5f);

    // The static layer is round about the pivot: opaque at equal distances in every direction.
    for (float a = 0.0f; a < 360.0f; a += 15.0f)
    {
        // 24 directions, one every 15 degrees: opaque at 77 % of the pivot distance and nearly
        // clear at 99.5 %, so the static layer reads as a disc centred on the pivot.
        EXPECT_GT (pixelAt (still, polar (pivot, 0.77f * pivot.x, a)).getFloatAlpha(), 0.99f) << a;
        EXPECT_LT (pixelAt (still, polar (pivot, 0.995f * pivot.x, a)).getFloatAlpha(), 0.2f) << a;
    }
}

//==============================================================================
TEST (Artwork, SheetFramesTurnTheSlotByEqualSteps)
{
    for (const auto& sheet : layout::kSheets)
    {
        const auto image = loadResource (resourceOf (sheet.image).toRawUTF8());
        ASSERT_TRUE (image.isValid());
        // A slot looks the same after half a turn, so the frames divide 180 degrees. For example,
        // 36 frames give 5-degree steps.
        const auto step = 180.0f / (float) sheet.count;

        // The sample covers the first frames, a quarter, just past half and the last. With 36
        // frames that is 0, 1, 2, 9, 19 and 35.
        for (auto i : { 0, 1, 2, sheet.count / 4, sheet.count / 2 + 1, sheet.count - 1 })
        {
            SCOPED_TRACE (juce::String (sheet.image) + " frame " + juce::String (i));
            // Frame i sits at column i % perRow and row i / perRow of the sheet.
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

                    // The annulus leaves out the middle, where a pixel's direction from the centre
                    // says little about the slot's axis.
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
                        // Only pixels darker than 60 % of the mean count, each weighted by how
                        // much darker it is.
                        const auto w = std::max (0.0, 0.6 * mean - luma (frame.getPixelAt (x, y)));
                        sxx += w * dx * dx;
                        syy += w * dy * dy;
                        sxy += w * dx * dy;
                    }
                }
            }

            // This is the principal axis of the weighted spread, in (-90, 90] degrees. For
            // example, a slot along x gives sxy = 0 and sxx > syy, so 0; a 45-degree slot gives
            // sxx = syy with sxy > 0, so atan2 gives 90 and the result is 45.
            const auto best = (float) (0.5 * std::atan2 (2.0 * sxy, sxx - syy) * 180.0 / kPi);

            // The comparison wraps at 180. The tolerance is 1 degree, or 40 % of the step when
            // steps are small: 2-degree steps allow 0.8.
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
        // The lit layer's top-left, in artwork pixels. Subtracting it puts the pivot in the
        // layer's own pixels.
        const auto litOrigin = artRect (layout::kFaceLit[(size_t) meter]).getPosition();
        const auto pivot = artPoint (layout::kMeterPivot[(size_t) meter]);

        struct Face { const juce::Image* image; juce::Point<float> pivot; const char* name; };
        // Both the unlit face painted into the panel and the lit layer are checked against the
        // same tick angles.
        const Face faces[] { { &panel, pivot, "panel" }, { &lit, pivot - litOrigin, "lit face" } };

        for (const auto& face : faces)
        {
            for (size_t i = 0; i < layout::vu_tick_db.size(); ++i)
            {
                const auto db = layout::vu_tick_db[i], angle = layout::vu_tick_ang[i];
                SCOPED_TRACE (juce::String (face.name) + " meter " + juce::String (meter) + " at " + juce::String (db) + " dB");

                // Between the arc and the figures only the main ticks reach (radius ~310..318).
                float inkOnTick = 1.0f;
                juce::Colour tickColour;

                // The darkest pixel within 0.3 degrees and 310 to 317 px of the tick's angle. The
                // tick is dark ink on light paper, so the search is for a minimum.
                for (float da = -0.3f; da <= 0.3f; da += 0.1f)
                {
                    for (float r = 310.0f; r <= 317.0f; r += 0.5f)
                    {
                        const auto c = pixelAt (*face.image, polar (face.pivot, r, angle + da));
                        if (luma (c) < inkOnTick)
                        {
                            inkOnTick = luma (c);
                            tickColour = c;
                        }
                    }
                }

                const auto paperBefore = rayRange (*face.image, face.pivot, angle - 2.0f, 310.0f, 317.0f).first;
                const auto paperAfter = rayRange (*face.image, face.pivot, angle + 2.0f, 310.0f, 317.0f).first;
                // The tick must be at least 0.2 darker than the darkest paper 2 degrees to either
                // side.
                EXPECT_LT (inkOnTick, std::min (paperBefore, paperAfter) - 0.2f);

                if (db > 0.0f)
                {
                    // Above 0 dB the ticks must be clearly red: red must exceed green by 0.2.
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
        const auto window = artRect (layout::kMeterWindow[(size_t) meter]);
        const auto face = loadResource (meter == 0 ? "face_lit0_png" : "face_lit1_png");
        const auto glass = loadResource (meter == 0 ? "glass0_png" : "glass1_png");
        const auto bloom = loadResource (meter == 0 ? "bloom0_png" : "bloom1_png");
        const auto faceAt = artRect (layout::kFaceLit[(size_t) meter]).getPosition();
        const auto glassAt = artRect (layout::kGlass[(size_t) meter]).getPosition();
        const auto bloomAt = artRect (layout::kBloom[(size_t) meter]).getPosition();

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

        // Four points 8 px outside the middle of each side of the window.
        const juce::Point<float> outside[] { { window.getX() - 8.0f, window.getCentreY() }, { window.getRight() + 8.0f, window.getCentreY() },
                                             { window.getCentreX(), window.getY() - 8.0f }, { window.getCentreX(), window.getBottom() + 8.0f } };

        for (auto p : outside)
        {
            EXPECT_LT (pixelAt (face, p - faceAt).getFloatAlpha(), 0.01f);
            EXPECT_LT (pixelAt (glass, p - glassAt).getFloatAlpha(), 0.01f);
        }

        // The bloom is strongest around the window and gone at its own edges.
        EXPECT_GT (pixelAt (bloom, window.getCentre() - bloomAt).getFloatAlpha(), 0.03f);

        // Every tenth pixel of the bloom's top and bottom rows must be nearly clear.
        for (int x = 0; x < bloom.getWidth(); x += 10)
        {
            EXPECT_LT (bloom.getPixelAt (x, 0).getFloatAlpha(), 0.01f);
            EXPECT_LT (bloom.getPixelAt (x, bloom.getHeight() - 1).getFloatAlpha(), 0.01f);
        }
    }

    // The lamp: a bright jewel over the panel's dark one, its glow fading out inside the image.
    const auto lamp = loadResource ("lamp_on_png");
    const auto jewel = artPoint (layout::kLampCentre);
    // The lamp layer's pixel at the jewel's centre, moved into the layer's own coordinates.
    const auto litJewel = pixelAt (lamp, jewel - artRect (layout::kLamp).getPosition());
    EXPECT_GT (litJewel.getFloatAlpha(), 0.99f);
    EXPECT_GT (litJewel.getFloatRed(), 0.8f);
    EXPECT_LT (luma (pixelAt (panel, jewel)), 0.3f);
    // One pixel on the layer's left edge and one on its top edge must be clear, so the glow ends
    // inside the image.
    EXPECT_LT (lamp.getPixelAt (0, 221).getFloatAlpha(), 0.01f);
    EXPECT_LT (lamp.getPixelAt (221, 0).getFloatAlpha(), 0.01f);

    // The lit chassis is the panel's own scene: equal on the painted border, brighter at the tubes.
    const auto chassis = loadResource ("chassis_lit_png");
    const auto origin = artRect (layout::kChassisLit).getPosition();

    for (auto p : { juce::Point<float> (345.0f, 1670.0f), juce::Point<float> (2000.0f, 1668.0f), juce::Point<float> (3450.0f, 2515.0f) })
    {
        const auto a = pixelAt (chassis, p - origin), b = pixelAt (panel, p);
        // The three points must match the panel within 0.05 in each channel.
        EXPECT_NEAR (a.getFloatRed(), b.getFloatRed(), 0.05f);
        EXPECT_NEAR (a.getFloatGreen(), b.getFloatGreen(), 0.05f);
        EXPECT_NEAR (a.getFloatBlue(), b.getFloatBlue(), 0.05f);
    }

    float litSum = 0.0f, darkSum = 0.0f;

    // A grid every 7 px over the deck area. The lit sum must exceed the panel's by half again.
    for (int x = 450; x < 2400; x += 7)
    {
        for (int y = 1800; y < 2380; y += 7)
        {
            litSum += luma (pixelAt (chassis, juce::Point<float> ((float) x, (float) y) - origin));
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

    // Panel legends are light ink on dark steel, so this compares the brightest samples, unlike
    // the VU test's darkest. The tick must beat the brighter of the two neighbouring rays by 0.25.
    auto expectTickAt = [&panel] (juce::Point<float> centre, float angle, float r0, float r1, float gap)
    {
        const auto onTick = rayRange (panel, centre, angle, r0, r1).second;
        const auto before = rayRange (panel, centre, angle - gap, r0, r1).second;
        const auto after = rayRange (panel, centre, angle + gap, r0, r1).second;
        EXPECT_GT (onTick, std::max (before, after) + 0.25f) << "tick at " << angle;
    };

    for (const auto& knob : layout::kKnobs)
    {
        SCOPED_TRACE (knob.id);
        const auto centre = artPoint (knob.centre());

        // Stepped knobs get one tick per detent. The others get 11 ticks evenly spread from start
        // to end, with a tighter 3.7-degree gap to match their closer spacing.
        if (knob.stepped)
            for (int step = 0; step < layout::kInputSteps; ++step)
                expectTickAt (centre, layout::inputDetent (step), 178.0f, 188.0f, 7.0f);
        else
            for (int i = 0; i <= 10; ++i)
                expectTickAt (centre, layout::kThresholdStart + (layout::kThresholdEnd - layout::kThresholdStart) * (float) i / 10.0f,
                              178.0f, 188.0f, 3.7f);
    }

    // Switch detents: a mark just outside each pointer's reach.
    for (const auto& s : layout::kSwitches)
    {
        SCOPED_TRACE (s.id);

        // Each detent mark is sought 5 to 13 px beyond the pointer's reach, against rays 9 degrees
        // away.
        for (int i = 0; i < s.numDetents; ++i)
            expectTickAt (artPoint (s.centre()), s.detents[i], s.pointerReach() + 5.0f, s.pointerReach() + 13.0f, 9.0f);
    }
}

//==============================================================================
namespace
{
    /** Rows of an area that hold bright ink: the first and the last, or -1 when none do. */
    std::pair<int, int> inkRows (const juce::Image& image, juce::Rectangle<int> area, float threshold = 0.5f)
    {
        // A row counts once, at its first bright pixel. With no bright pixel anywhere, both values
        // stay -1.
        int first = -1, last = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                if (luma (image.getPixelAt (x, y)) > threshold)
                {
                    if (first < 0)
                        first = y;

                    last = y;
                    break;
                }
            }
        }

        return { first, last };
    }

    // The offsets are relative to the centre, so negative left and top values reach left of and
    // above it.
    juce::Rectangle<int> areaAround (layout::Point centre, float left, float top, float right, float bottom)
    {
        return juce::Rectangle<float>::leftTopRightBottom (centre.x + left, centre.y + top, centre.x + right, centre.y + bottom)
                   .getSmallestIntegerContainer();
    }
}

// At the window's opening size (70 %, 0.28 component px per artwork px) a capital should be at
// least 7 px tall: 25 artwork px of ink.
TEST (Artwork, ControlNamesAreSevenPixelsTallAtTheOpeningSize)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    const auto openingScale = 0.7f * 1518.0f / (float) layout::kArtworkWidth;
    // At the stated 0.28 component pixels per artwork pixel, 7 / 0.28 gives 25 artwork pixels of
    // ink.
    const auto minimumInk = 7.0f / openingScale;

    struct Legend { const char* name; juce::Rectangle<int> area; };
    std::vector<Legend> legends;

    // A knob's name is sought 222 to 292 px below its centre, in a band 280 px wide.
    for (const auto& k : layout::kKnobs)
        legends.push_back ({ k.id, areaAround (k.centre(), -140.0f, 222.0f, 140.0f, 292.0f) });

    for (const auto& s : layout::kSwitches)
    {
        const auto below = s.bodyRadius() + 28.0f;
        // The power switch's name sits above it, 80 to 150 px beyond the pointer's reach. The
        // other switches' names sit 28 px below the body, in a band 62 px tall.
        legends.push_back ({ s.id, juce::String (s.id) == "power"
                                       ? areaAround (s.centre(), -120.0f, -s.pointerReach() - 150.0f, 120.0f, -s.pointerReach() - 80.0f)
                                       : areaAround (s.centre(), -150.0f, below, 150.0f, below + 62.0f) });
    }

    for (size_t i = 0; i < 4; ++i)
        legends.push_back ({ layout::kTrims[i].id, areaAround (layout::kTrims[i].centre(), -110.0f, -140.0f, 110.0f, -78.0f) });

    for (const auto& legend : legends)
    {
        SCOPED_TRACE (legend.name);
        const auto rows = inkRows (panel, legend.area);
        // The first missing legend ends the test.
        ASSERT_GE (rows.first, 0) << "a legend where the control's name belongs";
        // The ink height counts both of its end rows.
        EXPECT_GE ((float) (rows.second - rows.first + 1), minimumInk);
    }
}

// Engraved and printed signs on either side of each trim: the minus as strong as the plus's bar.
TEST (Artwork, MinusSignsAreAsStrongAsPlusSigns)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    struct Signs { const char* trim; float offset; };
    // Each trim's signs sit at this horizontal offset on either side of its centre: minus on the
    // left, plus on the right.
    const Signs table[] { { "zeroL", 96.0f }, { "balR", 96.0f }, { "bplus", 70.0f }, { "dcL", 70.0f }, { "dcR", 70.0f } };

    // Mean difference from the surface around, along a horizontal bar's arms.
    auto barContrast = [&panel] (juce::Point<float> centre)
    {
        float sum = 0.0f;
        int count = 0;

        // Six columns on the bar's arms. Columns within 3 px of the centre are skipped, so the
        // plus's upright stroke does not count.
        for (auto dx : { -8, -6, -4, 4, 6, 8 })
        {
            const auto x = (int) centre.x + dx;
            // The surface level is the mean of the rows 24 px above and 24 px below.
            const auto surface = 0.5f * (luma (panel.getPixelAt (x, (int) centre.y - 24)) + luma (panel.getPixelAt (x, (int) centre.y + 24)));
            float strongest = 0.0f;

            // The absolute difference counts engraved (dark) and printed (light) signs alike.
            for (int dy = -3; dy <= 3; ++dy)
                strongest = std::max (strongest, std::abs (luma (panel.getPixelAt (x, (int) centre.y + dy)) - surface));

            sum += strongest;
            ++count;
        }

        return sum / (float) count;
    };

    for (const auto& signs : table)
    {
        SCOPED_TRACE (signs.trim);
        const auto it = std::find_if (layout::kTrims.begin(), layout::kTrims.end(),
                                      [&signs] (const layout::TrimGeometry& t) { return juce::String (t.id) == signs.trim; });
        ASSERT_NE (it, layout::kTrims.end());

        const auto minus = barContrast ({ it->x - signs.offset, it->y });
        const auto plus = barContrast ({ it->x + signs.offset, it->y });
        EXPECT_GT (plus, 0.15f) << "a sign is there at all";
        // The minus must reach at least 80 % of the plus's contrast.
        EXPECT_GT (minus, 0.8f * plus);
    }
}

// The two channel headings' rules cover the same columns, stop before the time-constant
// column, and hold their heading in the middle.
TEST (Artwork, ChannelHeadingRulesMatchAndStayClearOfTheTimeConstantColumn)
{
    const auto panel = loadResource ("panel_jpg");
    ASSERT_TRUE (panel.isValid());

    // The time-constant switch is taken to be the third entry of the switch list.
    const auto& timeConstant = layout::kSwitches[2];
    // The column starts 50 px left of the switch's pointer reach.
    const auto columnStart = (int) (timeConstant.centre().x - timeConstant.pointerReach() - 50.0f);
    const int searchFrom = 1100;
    std::vector<std::pair<int, int>> spans;

    for (const auto y : { 205, 957 })
    {
        SCOPED_TRACE (y);
        int left = -1, right = -1;

        // The scan runs from a fixed x up to 250 px right of the switch's centre. The first and
        // last bright pixels give the rule's ends.
        for (int x = searchFrom; x < (int) (timeConstant.centre().x + 250.0f); ++x)
        {
            if (luma (panel.getPixelAt (x, y)) > 0.5f)
            {
                if (left < 0)
                    left = x;

                right = x;
            }
        }

        ASSERT_GE (left, 0);
        EXPECT_LT (right, columnStart);
        spans.push_back ({ left, right });

        // The heading: ink above the rule, centred between its ends.
        int inkLeft = -1, inkRight = -1;

        // The heading is sought 9 rows above the rule, between the rule's ends. Its middle must
        // lie within 12 px of the rule's middle.
        for (int x = left; x <= right; ++x)
        {
            if (luma (panel.getPixelAt (x, y - 9)) > 0.5f)
            {
                if (inkLeft < 0)
                    inkLeft = x;

                inkRight = x;
            }
        }

        ASSERT_GE (inkLeft, 0);
        EXPECT_NEAR (0.5f * (float) (inkLeft + inkRight), 0.5f * (float) (left + right), 12.0f);
    }

    // Both headings' rules must start and end within 2 px of each other.
    EXPECT_NEAR (spans[0].first, spans[1].first, 2);
    EXPECT_NEAR (spans[0].second, spans[1].second, 2);
}
