#include "OrvPanel.h"

#include "PluginProcessor.h"

#include <cmath>

namespace
{
    // Detent spring of the stepped parts: 16 Hz, damping ratio 0.8.
    constexpr float kDetentK = 10106.476f;
    constexpr float kDetentC = 160.84955f;

    // VU needle: 2.1 Hz, damping ratio 0.78.
    constexpr float kNeedleK = 174.09981f;
    constexpr float kNeedleC = 20.583714f;

    // Where a needle at the given angle (degrees, mechanical zero included) is drawn: its stroke
    // and shadow, with room for their width and edge, within the window they are clipped to.
    juce::Rectangle<float> needleExtent (size_t meter, float angle)
    {
        const auto theta = angle * (juce::MathConstants<float>::pi / 180.0f);
        const auto direction = juce::Point<float> (std::cos (theta), std::sin (theta));
        const auto pivot = layout::toJuce (layout::kMeterPivot[meter]);
        const auto inner = pivot + direction * layout::kNeedleInner;
        const auto outer = pivot + direction * layout::kNeedleOuter;
        const auto shadow = layout::toJuce (layout::kNeedleShadowOffset);

        return juce::Rectangle<float> (inner, outer).getUnion (juce::Rectangle<float> (inner + shadow, outer + shadow))
                   .expanded (6.0f)
                   .getIntersection (layout::toJuce (layout::kMeterWindow[meter]).expanded (4.0f));
    }

    float smoothing (float dt, float tau)
    {
        return 1.0f - std::exp (-dt / tau);
    }

    // Four sub-steps, velocity first, then position with the new velocity.
    void springStep (float& position, float& velocity, float target, float k, float c, float dt)
    {
        const auto h = dt / 4.0f;

        for (int i = 0; i < 4; ++i)
        {
            velocity += ((target - position) * k - velocity * c) * h;
            position += velocity * h;
        }
    }
}

//==============================================================================
void OrvPanel::tick (float dt)
{
    auto& state = processor.parameterState;
    auto& meters = processor.meters;

    // 1. Pointers of knobs, switches and trims.
    for (auto& part : parts)
    {
        const auto target = part.targetAngle();
        const auto old = part.angle;

        if (part.stepped)
        {
            springStep (part.angle, part.velocity, target, kDetentK, kDetentC, dt);

            if (! part.detents.isEmpty())
            {
                const auto lo = juce::jmin (part.detents.getFirst(), part.detents.getLast());
                const auto hi = juce::jmax (part.detents.getFirst(), part.detents.getLast());

                if (part.angle < lo)
                {
                    part.angle = lo;
                    part.velocity = juce::jmax (part.velocity, 0.0f);
                }

                if (part.angle > hi)
                {
                    part.angle = hi;
                    part.velocity = juce::jmin (part.velocity, 0.0f);
                }
            }

            if (std::abs (target - part.angle) < 0.02f && std::abs (part.velocity) < 0.5f)
            {
                part.angle = target;
                part.velocity = 0.0f;
            }
        }
        else if (std::abs (target - old) < 0.01f)
        {
            part.angle = target;
        }
        else
        {
            // The held part follows the mouse about three times faster than one moved otherwise.
            const auto tau = &part == activePart ? 0.022f : 0.07f;
            part.angle = old + (target - old) * smoothing (dt, tau);
        }

        if (part.angle != old)
            repaintArtwork (part.box());
    }

    // 2. Smoothed power level.
    const auto on = state.getRawParameterValue ("power")->load() > 0.5f;
    const auto previousPower = powerLevel;
    powerLevel += ((on ? 1.0f : 0.0f) - powerLevel) * smoothing (dt, on ? 0.35f : 0.25f);

    // 3. Warm-up factor.
    const auto a = juce::jlimit (0.0f, 1.0f, meters.warmUp.load());
    const auto warm = (3.0f - 2.0f * a) * a * a;

    // 4. Pilot lamp flicker: a 48-bit linear congruential generator, advanced once per tick.
    flickerState = (flickerState * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
    const auto bits = (std::uint32_t) (flickerState >> 16);
    const auto u = juce::jmin ((float) bits * 2.3283064365386963e-10f, 0.99999988f);
    flicker = (on && warm < 0.97f) ? 0.85f + 0.15f * u
                                   : 1.0f - 0.012f * u;

    // 5. Chassis glow.
    const auto glowTarget = (0.8f * warm + 0.2f) * powerLevel;
    const auto previousGlow = glow;
    glow += (glowTarget - glow) * smoothing (dt, on ? 0.6f : 0.45f);

    if (std::abs (glow - glowTarget) <= 1.0e-4f)
        glow = glowTarget;

    if (std::abs (glow - previousGlow) > 1.0e-4f)
        repaintArtwork (layout::toJuce (layout::kChassisLit));

    // 6. Lamp and meter faces. The lamp shimmers on every tick while lit; the faces, blooms and
    //    glasses change only with the power level, so they repaint only while it moves.
    if (std::abs (powerLevel - previousPower) > 1.0e-4f || powerLevel > 0.01f)
        repaintArtwork (layout::toJuce (layout::kLamp));

    if (powerLevel != previousPower)
        repaintArtwork (layout::toJuce (layout::kMeterLightArea));

    // 7. VU needles.
    const std::array<float, 2> reduction { { meters.gainReductionDb[0].load(), meters.gainReductionDb[1].load() } };
    const std::array<int, 2> mode { { juce::roundToInt (state.getRawParameterValue ("metL")->load()),
                                      juce::roundToInt (state.getRawParameterValue ("metR")->load()) } };
    const std::array<float, 2> zero { { state.getRawParameterValue ("zeroL")->load(),
                                        state.getRawParameterValue ("zeroR")->load() } };
    const std::array<float, 2> mech { { state.getRawParameterValue ("vuzL")->load(),
                                        state.getRawParameterValue ("vuzR")->load() } };

    for (size_t i = 0; i < 2; ++i)
    {
        float d;

        if (mode[i] == 1)
        {
            d = zero[i] * 4.0f - reduction[i];
        }
        else
        {
            const auto x = mode[i] == 0 ? meters.inputRms[i].load() : meters.outputRms[i].load();
            d = x > 1.0e-6f ? 20.0f * std::log10 (x) + 18.0f : -40.0f;
            d += zero[i] * 2.0f;
        }

        // A cold or unpowered unit holds the needle at rest; warming up gives it its swing.
        const auto target = (layout::vuScaleAngle (d) - layout::kNeedleRest) * warm + layout::kNeedleRest;
        springStep (needleAngle[i], needleVelocity[i], target, kNeedleK, kNeedleC, dt);

        const auto z = mech[i] * 3.0f;

        // A moved needle repaints where it was and where it is now, not its whole window.
        if (std::abs (needleAngle[i] - drawnNeedle[i]) > 0.003f || z != drawnZero[i])
        {
            const auto neverDrawn = drawnNeedle[i] < -900.0f;
            const auto before = needleExtent (i, drawnNeedle[i] + drawnZero[i]);

            drawnNeedle[i] = needleAngle[i];
            drawnZero[i] = z;

            if (neverDrawn)
            {
                repaintArtwork (layout::toJuce (layout::kNeedleRepaint[i]));
            }
            else
            {
                for (const auto& area : { before, needleExtent (i, needleAngle[i] + z) })
                    if (! area.isEmpty())
                        repaintArtwork (area);
            }
        }
    }

    // 8. The tooltip of the held part.
    if (activePart != nullptr)
    {
        repaint (tooltipArea.getSmallestIntegerContainer());
    }
    else if (tooltipArea.getWidth() > 0.0f && tooltipArea.getHeight() > 0.0f)
    {
        repaint (tooltipArea.getSmallestIntegerContainer());
        tooltipArea = {};
    }
}
