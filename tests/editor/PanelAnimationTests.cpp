#include "EditorTestSupport.h"

#include <cmath>
#include <functional>

using namespace orvtest;

namespace
{
    constexpr float kDt = 1.0f / 60.0f;

    // A faceplate at the base width inside a parent that records its repaints.
    class PanelAnimation : public ::testing::Test
    {
    protected:
        void build()
        {
            auto owned = std::make_unique<OrvPanel> (processor);
            owned->setBounds (0, 0, 1518, 1036);
            panel = &log.hold (std::move (owned));
            log.areas.clear();
        }

        Part& part (const char* id)
        {
            for (auto& p : panel->parts)
                if (p.parameter->getParameterID() == id)
                    return p;

            ADD_FAILURE() << "no part " << id;
            return panel->parts.front();
        }

        void ticks (int n)
        {
            for (int i = 0; i < n; ++i)
                panel->tick (kDt);
        }

        OrvProcessor processor;
        RepaintLog log;
        OrvPanel* panel = nullptr;
    };

    // Repaint areas at 100 %: the artwork rectangle times 0.4, rounded out, grown by 2 px.
    const juce::Rectangle<int> kLampRepaint { 121, 183, 182, 182 };
    const juce::Rectangle<int> kFacesRepaint { 262, 66, 272, 505 };
    const juce::Rectangle<int> kUpperNeedleRepaint { 258, 62, 280, 212 };
    const juce::Rectangle<int> kLowerNeedleRepaint { 258, 363, 280, 212 };
    const juce::Rectangle<int> kChassisRepaint { 130, 658, 1258, 356 };
}

//==============================================================================
TEST_F (PanelAnimation, StartsAtRestShowingTheCurrentValues)
{
    setReal (processor, "thL", 7.5f);
    setReal (processor, "tcR", 4.0f);
    build();

    for (const auto& p : panel->parts)
        EXPECT_EQ (p.angle, p.targetAngle()) << p.name;

    EXPECT_EQ (panel->needleAngle[0], -127.28f);
    EXPECT_EQ (panel->needleAngle[1], -127.28f);
    EXPECT_EQ (panel->powerLevel, 1.0f);
    EXPECT_EQ (panel->glow, 1.0f);

    // Power off, or a cold unit, start dark or dim.
    setReal (processor, "power", 0.0f);
    OrvPanel off (processor);
    EXPECT_EQ (off.powerLevel, 0.0f);
    EXPECT_EQ (off.glow, 0.0f);

    setReal (processor, "power", 1.0f);
    processor.meters.warmUp = 0.5f;
    OrvPanel warming (processor);
    EXPECT_FLOAT_EQ (warming.glow, 0.6f);
}

TEST_F (PanelAnimation, FirstTicksRepaintTheLightsAndNeedles)
{
    build();
    panel->tick (kDt);

    // Powered, warm and steady: the shimmering lamp and both needle windows, drawn for the
    // first time; not the faces, whose light has not changed, and nothing at rest.
    EXPECT_TRUE (log.hasAbout (kLampRepaint));
    EXPECT_TRUE (log.hasAbout (kUpperNeedleRepaint));
    EXPECT_TRUE (log.hasAbout (kLowerNeedleRepaint));
    EXPECT_FALSE (log.hasAbout (kFacesRepaint));
    EXPECT_FALSE (log.hasAbout (kChassisRepaint));
    EXPECT_EQ (log.areas.size(), 3u);
    EXPECT_EQ (panel->drawnNeedle[0], panel->needleAngle[0]);

    // While on, the lamp repaints on every tick; needles at rest do not.
    ticks (600);

    for (int i = 0; i < 3; ++i)
    {
        log.areas.clear();
        panel->tick (kDt);
        EXPECT_EQ (log.areas.size(), 1u);
        EXPECT_TRUE (log.hasAbout (kLampRepaint));
    }

    // While the power level moves, the faces repaint with it.
    setReal (processor, "power", 0.0f);
    log.areas.clear();
    panel->tick (kDt);
    EXPECT_TRUE (log.hasAbout (kFacesRepaint));
}

TEST_F (PanelAnimation, RepaintsCoverEveryPixelThatChanges)
{
    // Whatever a tick changes on screen lies inside the areas it marked: a tick repaints only
    // where a needle was and is, where the light changed, and the lamp's shimmer.
    struct Case { const char* what; std::function<void (OrvProcessor&)> change; int ticks; };
    const Case cases[] = {
        { "upper needle swings", [] (OrvProcessor& p) { p.meters.gainReductionDb[0] = 12.0f; }, 12 },
        { "lower needle swings back", [] (OrvProcessor& p) { p.meters.gainReductionDb[1] = 0.0f; }, 12 },
        { "mechanical zero turned", [] (OrvProcessor& p) { setReal (p, "vuzL", 0.8f); }, 3 },
        { "needle past the window's edge", [] (OrvProcessor& p) { p.meters.gainReductionDb[0] = -30.0f; }, 20 },
        { "power switched off", [] (OrvProcessor& p) { setReal (p, "power", 0.0f); }, 6 },
        { "warming up", [] (OrvProcessor& p) { p.meters.warmUp = 0.3f; }, 6 },
    };

    auto snapshot = [this] { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); };

    for (const auto& c : cases)
    {
        processor.meters.gainReductionDb[0] = 3.0f;
        processor.meters.gainReductionDb[1] = 8.0f;
        processor.meters.warmUp = 1.0f;
        setReal (processor, "power", 1.0f);
        setReal (processor, "vuzL", 0.0f);
        build();
        ticks (600);
        c.change (processor);

        for (int t = 0; t < c.ticks; ++t)
        {
            const auto before = snapshot();
            log.areas.clear();
            panel->tick (kDt);
            const auto after = snapshot();

            int changed = 0, uncovered = 0;

            for (int y = 0; y < before.getHeight(); ++y)
                for (int x = 0; x < before.getWidth(); ++x)
                    if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    {
                        ++changed;

                        if (! log.anyContains ({ x, y }))
                            ++uncovered;
                    }

            EXPECT_EQ (uncovered, 0) << c.what << ", tick " << t << " of " << changed << " changed pixels";
        }
    }
}

TEST_F (PanelAnimation, AnUnpoweredColdUnitGoesQuiet)
{
    setReal (processor, "power", 0.0f);
    processor.meters.warmUp = 0.0f;
    processor.meters.inputRms[0] = 1.0f;
    processor.meters.gainReductionDb[1] = 20.0f;
    build();

    panel->tick (kDt);
    EXPECT_EQ (log.areas.size(), 2u);   // the first tick draws both needles once
    EXPECT_TRUE (log.hasAbout (kUpperNeedleRepaint));
    EXPECT_TRUE (log.hasAbout (kLowerNeedleRepaint));

    log.areas.clear();
    ticks (120);
    EXPECT_TRUE (log.areas.empty());
    EXPECT_EQ (panel->needleAngle[0], -127.28f);
    EXPECT_EQ (panel->needleAngle[1], -127.28f);

    // Turning the mechanical zero repaints the needle even while off, inside its window.
    setReal (processor, "vuzR", 0.5f);
    panel->tick (kDt);
    EXPECT_FALSE (log.areas.empty());
    EXPECT_TRUE (log.anyWithin (kLowerNeedleRepaint));
    EXPECT_FALSE (log.anyWithin (kUpperNeedleRepaint));
    EXPECT_FLOAT_EQ (panel->drawnZero[1], 1.5f);
}

TEST_F (PanelAnimation, NeedlesSettleOnTheScale)
{
    struct Case { int mode; float rms; float reduction; float zero; float warmUp; float angle; };
    const float plus5 = std::pow (10.0f, (5.0f - 18.0f) / 20.0f);
    const float zeroDb = std::pow (10.0f, -18.0f / 20.0f);
    const Case cases[] = {
        { 0, 0.0f, 0.0f, 0.0f, 1.0f, -131.28f },     // silence reads -40 dB
        { 1, 0.0f, 0.0f, 0.0f, 1.0f, -74.38f },      // no reduction reads 0
        { 1, 0.0f, 10.0f, 0.0f, 1.0f, -115.02f },
        { 1, 0.0f, 30.0f, 0.0f, 1.0f, -131.28f },
        { 1, 0.0f, 1.0f, 0.25f, 1.0f, -74.38f },     // the zero trim adds 4 dB per unit
        { 2, plus5, 0.0f, 0.0f, 1.0f, -42.21f },     // +5 dB pins the needle
        { 2, plus5 * 2.0f, 0.0f, 0.0f, 1.0f, -42.21f },
        { 0, zeroDb, 0.0f, 0.0f, 1.0f, -74.38f },    // -18 dBFS reads 0
        { 0, zeroDb, 0.0f, -0.5f, 1.0f, -81.13f },   // the trim adds 2 dB per unit here
        { 2, zeroDb, 0.0f, 0.0f, 1.0f, -74.38f },    // the output in mode OUT
        { 1, 0.0f, 10.0f, 0.0f, 0.0f, -127.28f },    // a cold unit holds the needle at rest
        { 1, 0.0f, 0.0f, 0.0f, 0.5f, -127.28f + (127.28f - 74.38f) * 0.5f },
    };

    for (const auto& c : cases)
    {
        OrvProcessor p;
        auto& modeParam = param (p, "metR");
        modeParam.setValueNotifyingHost (modeParam.convertTo0to1 ((float) c.mode));
        setReal (p, "zeroR", c.zero);
        p.meters.inputRms[1] = c.mode == 0 ? c.rms : 0.0f;
        p.meters.outputRms[1] = c.mode != 0 ? c.rms : 0.0f;
        p.meters.gainReductionDb[1] = c.reduction;
        p.meters.warmUp = c.warmUp;

        OrvPanel lone (p);
        lone.setBounds (0, 0, 1518, 1036);

        for (int i = 0; i < 1200; ++i)
            lone.tick (kDt);

        EXPECT_NEAR (lone.needleAngle[1], c.angle, 2.0e-3f) << "mode " << c.mode << " reduction " << c.reduction;
    }
}

TEST_F (PanelAnimation, ScaleTableInterpolatesBetweenMarks)
{
    for (size_t i = 0; i < layout::vu_tick_db.size(); ++i)
        EXPECT_FLOAT_EQ (layout::vuScaleAngle (layout::vu_tick_db[i]), layout::vu_tick_ang[i]);

    EXPECT_FLOAT_EQ (layout::vuScaleAngle (-40.0f), -131.28f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (-25.0f), -131.21f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (-15.0f), (-127.71f - 115.02f) / 2.0f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (0.5f), (-74.38f - 66.09f) / 2.0f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (4.0f), -46.21f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (5.0f), -42.21f);
    EXPECT_FLOAT_EQ (layout::vuScaleAngle (12.0f), -42.21f);
}

TEST_F (PanelAnimation, SpringsSettleAndSnap)
{
    build();
    setReal (processor, "inL", 15.0f);
    setReal (processor, "tcR", 5.0f);
    setReal (processor, "thL", 10.0f);
    setReal (processor, "dcR", -1.0f);

    panel->tick (kDt);
    auto& in = part ("inL");
    EXPECT_GT (in.angle, -90.0f);
    EXPECT_LT (in.angle, -15.5f);
    EXPECT_GT (in.velocity, 0.0f);

    // Each moving part repaints its own box.
    const auto inBox = (in.box() * 0.4f).getSmallestIntegerContainer().expanded (2);
    EXPECT_TRUE (log.hasAbout (inBox));

    ticks (240);

    for (const char* id : { "inL", "tcR", "thL", "dcR" })
    {
        EXPECT_EQ (part (id).angle, part (id).targetAngle()) << id;
        EXPECT_EQ (part (id).velocity, 0.0f) << id;
    }

    EXPECT_FLOAT_EQ (in.angle, -15.5f);
    EXPECT_FLOAT_EQ (part ("thL").angle, 420.6f);

    // Settled parts are not repainted again.
    log.areas.clear();
    panel->tick (kDt);
    EXPECT_FALSE (log.hasAbout (inBox));
}

TEST_F (PanelAnimation, SteppedPartsStayInsideTheirDetentRange)
{
    build();
    auto& in = part ("inL");

    setReal (processor, "inL", 0.0f);
    in.angle = -239.0f;
    in.velocity = -5000.0f;
    panel->tick (kDt);
    EXPECT_EQ (in.angle, -239.0f);
    EXPECT_GE (in.velocity, 0.0f);

    setReal (processor, "inL", 20.0f);
    ticks (240);
    in.velocity = 5000.0f;
    panel->tick (kDt);
    EXPECT_EQ (in.angle, 59.0f);
    EXPECT_LE (in.velocity, 0.0f);
}

TEST_F (PanelAnimation, AHeldPartFollowsFasterThanOthers)
{
    build();
    auto& th = part ("thL");
    auto& other = part ("thR");
    setReal (processor, "thL", 10.0f);
    setReal (processor, "thR", 10.0f);

    panel->activePart = &th;
    panel->tick (kDt);
    panel->activePart = nullptr;

    const auto heldShare = (th.angle - 271.8f) / (420.6f - 271.8f);
    const auto otherShare = (other.angle - 271.8f) / (420.6f - 271.8f);
    EXPECT_NEAR (heldShare, 1.0f - std::exp (-kDt / 0.022f), 1.0e-4f);
    EXPECT_NEAR (otherShare, 1.0f - std::exp (-kDt / 0.07f), 1.0e-4f);
}

TEST_F (PanelAnimation, PowerFadesAndTheLampStopsRepaintingWhenDark)
{
    build();
    setReal (processor, "power", 0.0f);

    panel->tick (kDt);
    EXPECT_NEAR (panel->powerLevel, std::exp (-kDt / 0.25f), 1.0e-5f);
    EXPECT_TRUE (log.hasAbout (kChassisRepaint));

    int ticksUntilDark = 0;

    for (; ticksUntilDark < 600; ++ticksUntilDark)
    {
        log.areas.clear();
        panel->tick (kDt);

        if (! log.hasAbout (kLampRepaint))
            break;
    }

    // Below 0.01 the level still repaints while it moves by more than 1e-4 per tick: about
    // 1.6 s at tau 0.25 s.
    EXPECT_LE (panel->powerLevel, 0.0016f);
    EXPECT_GT (ticksUntilDark, 90);
    EXPECT_LT (ticksUntilDark, 105);

    // The glow settles on its target (the power level never quite reaches 0) and goes quiet.
    ticks (600);
    EXPECT_LT (panel->glow, 1.0e-6f);
    log.areas.clear();
    panel->tick (kDt);
    EXPECT_FALSE (log.hasAbout (kChassisRepaint));

    // Switching on again ramps up with the slower time constant.
    setReal (processor, "power", 1.0f);
    const auto before = panel->powerLevel;
    panel->tick (kDt);
    EXPECT_NEAR (panel->powerLevel, before + (1.0f - before) * (1.0f - std::exp (-kDt / 0.35f)), 1.0e-5f);
}

TEST_F (PanelAnimation, FlickerFollowsItsGenerator)
{
    build();

    // The first states of the 48-bit generator from 11, and the shimmer they give when warm.
    const std::uint64_t states[] = { 277363943098ull, 11718085204285ull, 49720483695876ull, 102626409374399ull };
    const float shimmer[] = { 0.99998820f, 0.99950045f, 0.99788028f, 0.99562478f };

    for (int i = 0; i < 4; ++i)
    {
        panel->tick (kDt);
        EXPECT_EQ (panel->flickerState, states[i]);
        EXPECT_NEAR (panel->flicker, shimmer[i], 1.0e-6f);
    }

    // While warming up the lamp flickers strongly, between 0.85 and 1.
    processor.meters.warmUp = 0.5f;

    for (int i = 0; i < 200; ++i)
    {
        panel->tick (kDt);
        EXPECT_GE (panel->flicker, 0.85f);
        EXPECT_LT (panel->flicker, 1.0f);
    }
}

TEST_F (PanelAnimation, TooltipAreaRepaintsWhileHeldAndOnceAfter)
{
    build();
    panel->activePart = &part ("agc");
    panel->tooltipArea = { 100.5f, 20.25f, 60.0f, 30.0f };
    panel->tick (kDt);
    EXPECT_TRUE (log.has ({ 100, 20, 61, 31 }));

    panel->activePart = nullptr;
    log.areas.clear();
    panel->tick (kDt);
    EXPECT_TRUE (log.has ({ 100, 20, 61, 31 }));
    EXPECT_TRUE (panel->tooltipArea.isEmpty());

    log.areas.clear();
    panel->tick (kDt);
    EXPECT_FALSE (log.has ({ 100, 20, 61, 31 }));
}
