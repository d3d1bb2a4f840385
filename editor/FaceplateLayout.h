#pragma once

// The faceplate's geometry, in artwork pixels of the 3795 x 2590 faceplate photograph (origin
// top-left, x right, y down) and degrees (0 along +x, growing clockwise, so -90 points up).
//
// One table for everyone who needs it: the artwork generator draws the pictures from it, the
// editor places, hit-tests and animates the parts with it, and the tests check the pictures and
// the editor against it. Moving a part is one edit here. Plain C++ on purpose: the generator is
// built before the editor and does not link it.

#include <array>
#include <cstddef>

namespace layout
{
    struct Point
    {
        float x, y;
    };

    struct Rect
    {
        float x, y, w, h;

        constexpr float right() const noexcept    { return x + w; }
        constexpr float bottom() const noexcept   { return y + h; }
        constexpr Point centre() const noexcept   { return { x + w * 0.5f, y + h * 0.5f }; }
    };

    //==============================================================================
    // The artwork: the photograph's pixel size, which is the faceplate's coordinate space.
    inline constexpr int kArtworkWidth = 3795;
    inline constexpr int kArtworkHeight = 2590;

    // The opening in the panel through which the chassis is seen, with its rounded corners,
    // and the brass plate inside it that carries three trims.
    inline constexpr Rect kChassisOpening { 400.0f, 1715.0f, 2995.0f, 755.0f };
    inline constexpr float kChassisOpeningCorner = 22.0f;
    inline constexpr Rect kBrassPlate { 2455.0f, 1785.0f, 905.0f, 610.0f };

    // Layers drawn over the photograph, one image pixel per artwork pixel from their top-left.
    inline constexpr Rect kChassisLit { 330.0f, 1650.0f, 3135.0f, 880.0f };
    inline constexpr Rect kLamp { 308.0f, 464.0f, 443.0f, 443.0f };
    inline constexpr std::array<Rect, 2> kFaceLit { { { 740.0f, 250.0f, 510.0f, 340.0f }, { 740.0f, 1002.0f, 510.0f, 340.0f } } };
    inline constexpr std::array<Rect, 2> kGlass { { { 745.0f, 260.0f, 495.0f, 330.0f }, { 745.0f, 1012.0f, 495.0f, 330.0f } } };
    inline constexpr std::array<Rect, 2> kBloom { { { 660.0f, 170.0f, 670.0f, 500.0f }, { 660.0f, 922.0f, 670.0f, 500.0f } } };
    inline constexpr float kBloomOpacity = 0.78f;

    // The preset strip under the faceplate, as wide as it, and its worn-paint overlay.
    inline constexpr int kStripHeight = 170;
    inline constexpr int kBarWearHeight = kStripHeight;

    // The whole window, faceplate over strip; the editor keeps this aspect ratio.
    inline constexpr int kWindowHeight = kArtworkHeight + kStripHeight;

    //==============================================================================
    // The VU meters, upper (0) and lower (1). The needle is drawn from kNeedleInner to
    // kNeedleOuter from its pivot and clipped to the window; the pivot lies below the window.
    inline constexpr std::array<Rect, 2> kMeterWindow { { { 755.0f, 285.0f, 475.0f, 286.25f }, { 755.0f, 1037.5f, 475.0f, 286.25f } } };
    inline constexpr std::array<Point, 2> kMeterPivot { { { 989.25f, 685.5f }, { 989.25f, 1438.0f } } };
    inline constexpr float kMeterWindowCorner = 10.0f;
    inline constexpr float kNeedleInner = 137.5f;
    inline constexpr float kNeedleOuter = 302.5f;
    inline constexpr float kNeedleWidth = 5.25f;
    inline constexpr float kNeedleShadowWidth = 6.0375f;
    inline constexpr Point kNeedleShadowOffset { 3.75f, 5.0f };

    // What a moving needle repaints, and the lamp and both meters with their blooms.
    inline constexpr std::array<Rect, 2> kNeedleRepaint { { { 650.0f, 160.0f, 690.0f, 520.0f }, { 650.0f, 912.5f, 690.0f, 520.0f } } };
    inline constexpr Rect kMeterLightArea { 660.0f, 170.0f, 1330.0f - 660.0f, 1422.0f - 170.0f };

    // The VU scale: printed dB marks and the needle angles at which they sit.
    inline constexpr std::array<float, 11> vu_tick_db  { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };
    inline constexpr std::array<float, 11> vu_tick_ang { -127.71f, -115.02f, -106.83f, -100.78f, -92.93f, -87.5f,
                                                         -81.13f, -74.38f, -66.09f, -58.72f, -50.21f };

    // The needle at rest, and its stops below and above the printed scale.
    inline constexpr float kNeedleRest = -127.28f;
    inline constexpr float kNeedleLowStop = -131.28f;
    inline constexpr float kNeedleHighStop = -42.21f;

    /** The angle at which a VU needle shows a reading of the given dB, with the ends of the
        scale stretched linearly and held at the needle's stops. */
    constexpr float vuScaleAngle (float d) noexcept
    {
        if (d <= vu_tick_db.front())
        {
            const auto a = (d - vu_tick_db.front()) * 0.7f + vu_tick_ang.front();
            return a < kNeedleLowStop ? kNeedleLowStop : a;
        }

        if (d > vu_tick_db.back())
        {
            const auto a = (d - vu_tick_db.back()) * 4.0f + vu_tick_ang.back();
            return kNeedleHighStop < a ? kNeedleHighStop : a;
        }

        std::size_t k = 1;

        while (k < vu_tick_db.size() - 1 && d > vu_tick_db[k])
            ++k;

        return vu_tick_ang[k - 1] + (vu_tick_ang[k] - vu_tick_ang[k - 1]) * (d - vu_tick_db[k - 1]) / (vu_tick_db[k] - vu_tick_db[k - 1]);
    }

    //==============================================================================
    // The four big knobs: one picture pair, drawn at half its pixel size, turning about its centre.
    inline constexpr int kKnobImageSize = 728;
    inline constexpr float kKnobPivot = 182.0f;
    inline constexpr float kKnobImageAngle = -36.872f;
    inline constexpr float kKnobHitRadius = 185.0f;

    struct KnobGeometry
    {
        const char* id;
        const char* name;
        float imageX, imageY;   // top-left of the picture
        bool stepped;           // input gain: 21 detents; threshold: a continuous sweep

        constexpr Point centre() const noexcept   { return { imageX + kKnobPivot, imageY + kKnobPivot }; }
    };

    inline constexpr std::array<KnobGeometry, 4> kKnobs { {
        { "inL", "Left Input Gain", 1867.643f, 323.353f, true },
        { "inR", "Right Input Gain", 1867.605f, 1077.795f, true },
        { "thL", "Left-Lat Threshold", 2397.141f, 324.252f, false },
        { "thR", "Right-Vert Threshold", 2396.59f, 1079.473f, false },
    } };

    inline constexpr int kInputSteps = 21;

    /** The detent of input step 0..20, computed in single precision. */
    constexpr float inputDetent (int step) noexcept   { return (float) (step - 10) * 14.9f - 90.0f; }

    inline constexpr float kThresholdStart = 123.0f;
    inline constexpr float kThresholdEnd = 420.6f;

    //==============================================================================
    // The pointer switches, each a picture over its own shadow, resting on detents.
    inline constexpr std::array<float, 3> kMeteringDetents { -119.1f, -88.6f, -58.6f };
    inline constexpr std::array<float, 6> tc1_labels { -168.5f, -139.5f, -107.7f, -76.0f, -40.2f, -11.1f };
    inline constexpr std::array<float, 2> kAgcDetents { -107.1f, -73.0f };
    inline constexpr std::array<float, 2> kPowerDetents { -130.0f, -50.0f };

    struct SwitchGeometry
    {
        const char* id;
        const char* name;
        const char* image;      // resource base names: "ch_met1" is ch_met1.png, embedded as ch_met1_png
        const char* shadow;
        int imageSize, shadowSize;
        float imageX, imageY, pivotX, pivotY, imageAngle;
        const float* detents;
        int numDetents;
        float hitRadius;
        int margin;             // how far the shadow reaches past the pivot distance

        constexpr Point centre() const noexcept   { return { imageX + pivotX, imageY + pivotY }; }

        // The round body and the pointer's reach that the pictures draw.
        constexpr float bodyRadius() const noexcept     { return 0.56f * hitRadius; }
        constexpr float pointerReach() const noexcept   { return 0.97f * hitRadius; }
    };

    // Metering upper and lower, time constants upper and lower, AGC, power.
    inline constexpr std::array<SwitchGeometry, 6> kSwitches { {
        { "metL", "Left-Lat Metering", "ch_met1", "chs_met1", 872, 484, 1324.0f, 279.0f, 218.489f, 218.436f, -118.277f,
          kMeteringDetents.data(), (int) kMeteringDetents.size(), 135.0f, 24 },
        { "metR", "Right-Vert Metering", "ch_met2", "chs_met2", 884, 490, 1324.0f, 1039.0f, 221.492f, 221.525f, -90.085f,
          kMeteringDetents.data(), (int) kMeteringDetents.size(), 135.0f, 24 },
        { "tcL", "Left-Lat Time Constant", "ch_tc1", "chs_tc1", 660, 378, 2950.0f, 255.0f, 165.499f, 165.493f, -142.114f,
          tc1_labels.data(), (int) tc1_labels.size(), 105.0f, 24 },
        { "tcR", "Right-Vert Time Constant", "ch_tc2", "chs_tc2", 660, 378, 2950.0f, 1130.0f, 165.493f, 165.547f, -141.487f,
          tc1_labels.data(), (int) tc1_labels.size(), 105.0f, 24 },
        { "agc", "AGC", "ch_agc", "chs_agc", 576, 336, 2971.0f, 714.0f, 144.492f, 144.529f, -107.707f,
          kAgcDetents.data(), (int) kAgcDetents.size(), 100.0f, 24 },
        { "power", "Power", "ch_pwr", "chs_pwr", 546, 303, 393.405f, 364.16f, 136.793f, 136.784f, -118.264f,
          kPowerDetents.data(), (int) kPowerDetents.size(), 85.0f, 15 },
    } };

    inline constexpr std::size_t kPowerSwitch = 5;

    // Where a pointer's shadow falls, from the pointer's own centre.
    inline constexpr Point kSwitchShadowOffset { 3.0f, 5.0f };

    //==============================================================================
    // The screwdriver trims: square frames cut row by row from a sprite sheet, frame i showing
    // the slot turned by i x 180 / count degrees.
    struct SheetGeometry
    {
        const char* image;      // resource base name
        int side, perRow, count;
        float headFraction;     // screw head radius as a fraction of the tile it is drawn in

        constexpr int width() const noexcept    { return side * perRow; }
        constexpr int height() const noexcept   { return side * ((count + perRow - 1) / perRow); }
    };

    enum Sheet : int { frontSheet = 0, meterSheet = 1, brassSheet = 2 };

    inline constexpr std::array<SheetGeometry, 3> kSheets { {
        { "sheet_front", 200, 6, 36, 0.27f },
        { "sheet_meter", 145, 6, 36, 0.2f },
        { "sheet_brass", 220, 10, 90, 0.36f },
    } };

    struct TrimGeometry
    {
        const char* id;
        const char* name;
        Sheet sheet;
        int tile;               // drawn size of a frame
        float x, y;             // centre
        float phase;            // where this screw's slot sits at angle 0

        constexpr Point centre() const noexcept         { return { x, y }; }
        constexpr float hitRadius() const noexcept      { return 0.42f * (float) tile; }
        constexpr float headRadius() const noexcept     { return kSheets[(std::size_t) sheet].headFraction * (float) tile; }
    };

    inline constexpr std::array<TrimGeometry, 9> kTrims { {
        { "zeroL", "Left-Lat Meter Zero", frontSheet, 200, 1398.55f, 818.9f, 80.0f },
        { "balL", "Left-Lat Balance", frontSheet, 200, 1719.65f, 817.925f, 65.0f },
        { "zeroR", "Right-Vert Meter Zero", frontSheet, 200, 1398.3f, 1565.375f, 95.0f },
        { "balR", "Right-Vert Balance", frontSheet, 200, 1720.775f, 1566.425f, 72.0f },
        { "vuzL", "Upper Meter Mechanical Zero", meterSheet, 145, 990.0f, 715.0f, 40.0f },
        { "vuzR", "Lower Meter Mechanical Zero", meterSheet, 145, 990.0f, 1467.5f, 120.0f },
        { "bplus", "B+ Volt Adj", brassSheet, 110, 2624.5f, 2257.5f, 20.0f },
        { "dcL", "Left-Lat D.C. Threshold", brassSheet, 110, 2905.0f, 2253.75f, 150.0f },
        { "dcR", "Right-Vert D.C. Threshold", brassSheet, 110, 3183.75f, 2256.25f, 100.0f },
    } };

    constexpr bool contains (Rect r, Rect inner) noexcept
    {
        return r.x <= inner.x && r.y <= inner.y && inner.right() <= r.right() && inner.bottom() <= r.bottom();
    }

    constexpr bool onBrassPlate (const TrimGeometry& t) noexcept
    {
        return contains (kBrassPlate, { t.x - t.headRadius(), t.y - t.headRadius(), 2.0f * t.headRadius(), 2.0f * t.headRadius() });
    }

    // The lit chassis covers the whole opening, and the brass screws sit on their plate.
    static_assert (contains (kChassisLit, kChassisOpening) && contains (kChassisOpening, kBrassPlate));
    static_assert (onBrassPlate (kTrims[6]) && onBrassPlate (kTrims[7]) && onBrassPlate (kTrims[8]));

    inline constexpr float kTrimSweepStart = -150.0f;
    inline constexpr float kTrimSweepEnd = 150.0f;

    //==============================================================================
    // The pilot lamp's jewel, which the lit lamp picture covers.
    inline constexpr Point kLampCentre { 529.5f, 685.5f };
    inline constexpr float kJewelRadius = 44.0f;
}
