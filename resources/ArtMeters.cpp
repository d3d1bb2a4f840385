// The VU meters: black cases with their windows, and the printed faces seen through them,
// in room light or backlit.

#include "ArtPanelParts.h"

namespace art
{

namespace panel
{
    namespace
    {
        juce::Rectangle<float> meterCase (int meter)
        {
            // Meter 0's case starts at y 235 and meter 1's sits 752.5 px lower; both are 570 by
            // 560 px.
            return { 705.0f, 235.0f + 752.5f * (float) meter, 570.0f, 560.0f };
        }
    }

    void drawMeterCaseShadow (Canvas& c, int meter)
    {
        const auto box = meterCase (meter);
        // Two shadows of the same 34 px-radius rounded box are layered with different settings.
        castShadow (c, box.getSmallestIntegerContainer(),
                    [box] (juce::Graphics& g) { g.fillRoundedRectangle (box, 34.0f); }, 22.0f, 12, 18, 0.55f);
        castShadow (c, box.getSmallestIntegerContainer(),
                    [box] (juce::Graphics& g) { g.fillRoundedRectangle (box, 34.0f); }, 5.0f, 2, 4, 0.4f);
    }

    void drawMeterCase (Canvas& c, int meter)
    {
        const auto box = meterCase (meter);
        const auto window = toJuce (layout::kMeterWindow[(size_t) meter]);

        // The normal comes from central differences of the height field taken 2 px apart and
        // halved to a per-pixel slope, so (hx/2, hy/2, 1) is normalised.
        auto heightNormal = [box, window] (float x, float y)
        {
            auto slopeAt = [box, window] (float px, float py)
            {
                // The height is the sum of two distance bands: a 30 px band at the case's outer
                // edge and an 18 px band around the window.
                const auto d = roundRectDistance (px, py, box, 34.0f);
                const auto dw = roundRectDistance (px, py, window, layout::kMeterWindowCorner);
                // Rounded outer edge and a chamfer that falls into the window.
                return 0.5f * smooth (-30.0f, 0.0f, d) * smooth (-30.0f, 0.0f, d) * 30.0f
                       + 0.4f * smooth (18.0f, 0.0f, dw) * 18.0f;
            };

            const auto hx = slopeAt (x + 1.0f, y) - slopeAt (x - 1.0f, y);
            const auto hy = slopeAt (x, y + 1.0f) - slopeAt (x, y - 1.0f);
            return Vec3 (hx * 0.5f, hy * 0.5f, 1.0f).normalised();
        };

        shadeArea (c, box.getSmallestIntegerContainer(), 2, [=] (float x, float y)
        {
            const auto d = roundRectDistance (x, y, box, 34.0f);
            const auto dw = roundRectDistance (x, y, window, layout::kMeterWindowCorner);

            // Pixels outside the case, or more than 1 px inside the window, return an empty
            // colour, so the window stays open for the face drawn behind it.
            if (d > 1.0f || dw < -1.0f)
                return Rgba {};

            // This antialiases both edges over about 1 px; a pixel lying exactly on an edge (d =
            // 0) gets half coverage.
            const auto cover = clamp01 (0.5f - d) * clamp01 (0.5f + dw);
            const auto n = heightNormal (x, y);
            // The grain is sampled on a half-pixel grid (x * 2), so its cells are finer than the
            // pixels.
            const auto grain = 1.0f + 0.04f * (hash01 ((int) (x * 2.0f), (int) (y * 2.0f), 31u) - 0.5f);
            const auto base = 0.045f * (0.35f + 0.65f * Shading::diffuse (n)) * grain;
            const auto gloss = (Shading::environment (n) - 0.12f) * 0.09f + Shading::specular (n, 70.0f) * 0.32f;
            // A broad sheen down the upper part of the case front, as a soft box reflects.
            const auto sheen = 0.025f * smooth (box.getBottom(), box.getY(), y) * smooth (box.getRight(), box.getX(), x);
            const auto v = base + gloss + sheen;
            // Red is raised 2% and blue lowered 3%, giving the black a slight warm cast.
            return Rgba::straight (v * 1.02f, v, v * 0.97f, cover);
        });

        // Four small fixing screws at the case corners.
        const float insetX = 30.0f, insetY = 30.0f;
        const juce::Point<float> corners[] { { box.getX() + insetX, box.getY() + insetY }, { box.getRight() - insetX, box.getY() + insetY },
                                             { box.getX() + insetX, box.getBottom() - insetY }, { box.getRight() - insetX, box.getBottom() - insetY } };
        int i = 0;

        for (auto p : corners)
        {
            shadowDisc (c, p, 13.0f, 3.0f, 2, 3, 0.6f);
            // The slot angle is 20 + 37 × (screw index + 4 × meter), so each of the eight screws
            // is turned differently; for example, meter 1's first screw sits at 168.
            const auto slot = 20.0f + 37.0f * (float) (i++ + meter * 4);
            shadeArea (c, juce::Rectangle<float> (30.0f, 30.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                       [p, slot] (float x, float y) { return shadeScrew (x - p.x, y - p.y, 13.0f, slot, Metal::nickel); });
        }

        // The zero adjuster's collar.
        const auto z = juce::Point<float> (layout::kTrims[(size_t) (4 + meter)].x, layout::kTrims[(size_t) (4 + meter)].y);
        const auto headR = layout::kTrims[(size_t) (4 + meter)].headRadius();
        shadeArea (c, juce::Rectangle<float> (headR * 2.0f + 30.0f, headR * 2.0f + 30.0f).withCentre (z).getSmallestIntegerContainer(), 3,
                   [z, headR] (float x, float y)
                   {
                       const auto r = std::hypot (x - z.x, y - z.y);
                       // The collar reaches 10 px beyond the head.
                       if (r > headR + 10.0f)
                           return Rgba {};
                       const auto cover = clamp01 (headR + 9.5f - r);
                       // A recess: dark gap, then a lip lit on the far side.
                       const auto ny = (y - z.y) / std::max (r, 1.0f);
                       // Within 3 px of the head the collar is a near-black gap. Beyond that the
                       // lip brightens with ny, which is positive below the centre, so its lower
                       // side catches the most light.
                       const auto v = r < headR + 3.0f ? 0.01f : 0.03f + 0.05f * clamp01 (ny);
                       return Rgba::straight (v, v, v, cover);
                   });
    }
}

using namespace panel;

void renderMeterFace (Canvas& c, int meter, bool lit)
{
    const auto window = toJuce (layout::kMeterWindow[(size_t) meter]);
    const auto pivot = toJuce (layout::kMeterPivot[(size_t) meter]);
    // The face is painted 8 px beyond the window on every side so no gap shows under the case's
    // edge.
    const auto area = window.expanded (8.0f).getSmallestIntegerContainer();

    // Paper: cream card, seen in room light or backlit by the warm lamps below it.
    shadeArea (c, area, 1, [=] (float x, float y)
    {
        const auto fibre = 1.0f + 0.025f * (fbm (x * 0.5f, y * 0.15f, 71u, 2) - 0.5f) + 0.015f * (hash01 ((int) x, (int) y, 72u) - 0.5f);

        if (lit)
        {
            // Two lamps behind the lower corners.
            const auto dl = std::hypot (x - (window.getX() + 80.0f), y - window.getBottom() - 40.0f);
            const auto dr = std::hypot (x - (window.getRight() - 80.0f), y - window.getBottom() - 40.0f);
            // With the exponential falloff over 260 px, k runs from 0.78 far from both lamps up to
            // about 1.22 between them before fibre is applied. Red is capped at 1 so it cannot
            // overflow.
            const auto k = (0.78f + 0.22f * std::exp (-dl / 260.0f) + 0.22f * std::exp (-dr / 260.0f)) * fibre;
            return Rgba::opaque (std::min (1.0f, 1.0f * k), 0.83f * k, 0.55f * k);
        }

        // In room light the card brightens from 0.62 at the window's bottom to 0.72 at its top.
        const auto k = (0.62f + 0.1f * smooth (window.getBottom(), window.getY(), y)) * fibre;
        return Rgba::opaque (0.86f * k, 0.81f * k, 0.68f * k);
    });

    // Ink is printed 15% darker when the face is not backlit.
    const auto inkK = lit ? 1.0f : 0.85f;
    const auto black = juce::Colour::fromFloatRGBA (0.09f * inkK, 0.08f * inkK, 0.07f * inkK, 0.95f);
    const auto red = lit ? juce::Colour::fromFloatRGBA (0.86f, 0.16f, 0.07f, 0.95f) : juce::Colour::fromFloatRGBA (0.6f, 0.1f, 0.06f, 0.95f);

    constexpr float arcR = 290.0f, kFigureGap = 58.0f, kFigureHeight = 38.0f;
    const auto zeroAngle = layout::vuScaleAngle (0.0f);
    // The scale's arcs run from 2° before the first tick to 3° past the last.
    const auto endAngle = layout::vu_tick_ang[10] + 3.0f;
    const auto startAngle = layout::vu_tick_ang[0] - 2.0f;

    auto arcPath = [pivot] (float radius, float from, float to)
    {
        juce::Path p;
        // Path::addCentredArc measures from 12 o'clock; convert from our +x convention.
        p.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, degToRad (from + 90.0f), degToRad (to + 90.0f), true);
        return p;
    };

    const auto blackMask = drawMask (area, [&] (juce::Graphics& g)
    {
        // The heavy arc stops at 0 dB because the red mask continues it over the red zone. The
        // thin inner arc spans the whole scale.
        g.strokePath (arcPath (arcR, startAngle, zeroAngle), juce::PathStrokeType (3.0f));
        g.strokePath (arcPath (arcR - 18.0f, startAngle, endAngle), juce::PathStrokeType (1.6f));

        // Main scale: the meter's breakpoints, figures without sign.
        for (size_t i = 0; i < layout::vu_tick_db.size(); ++i)
        {
            // Positive readings are left to the red mask; figures here are printed without sign,
            // so -20 appears as 20.
            if (layout::vu_tick_db[i] > 0.0f)
                continue;
            const auto a = layout::vu_tick_ang[i];
            tick (g, pivot, a, arcR - 1.5f, arcR + 30.0f, 3.5f);
            text (g, juce::String ((int) std::abs (layout::vu_tick_db[i])), polar (pivot, arcR + kFigureGap, a), kFigureHeight);
        }

        // Half-way ticks.
        for (auto db : { -15.0f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f })
            tick (g, pivot, layout::vuScaleAngle (db), arcR - 1.5f, arcR + 17.0f, 2.5f);

        // Percent scale inside the arc.
        for (int pc = 10; pc <= 100; pc += 10)
        {
            // Each percent is converted to a dB angle: 50% gives 20 × log10(0.5) ≈ -6.02 dB, and
            // 100% gives 0 dB.
            const auto a = layout::vuScaleAngle (20.0f * std::log10 ((float) pc / 100.0f));
            tick (g, pivot, a, arcR - 18.0f, arcR - 6.0f, 2.0f);

            // Only 20, 40, 60, 80 and 100 get figures; the other tens get ticks alone.
            if (pc % 20 == 0)
                text (g, juce::String (pc), polar (pivot, arcR - 40.0f, a), 26.0f);
        }

        text (g, "VU", { pivot.x, window.getBottom() - 92.0f }, 62.0f, 4.0f);
        text (g, "ORVANE", { pivot.x, window.getBottom() - 38.0f }, 24.0f, 4.0f);
    });

    const auto redMask = drawMask (area, [&] (juce::Graphics& g)
    {
        // The red zone above 0 dB: a band over the arc and red figures.
        juce::Path band;
        band.addCentredArc (pivot.x, pivot.y, arcR + 6.0f, arcR + 6.0f, 0.0f, degToRad (zeroAngle + 90.0f), degToRad (endAngle + 90.0f), true);
        g.strokePath (band, juce::PathStrokeType (13.0f));
        g.strokePath (arcPath (arcR, zeroAngle, endAngle), juce::PathStrokeType (3.0f));

        // Index 7 gets a red tick but no red figure. Later indices get signed figures.
        for (size_t i = 7; i < layout::vu_tick_db.size(); ++i)
        {
            const auto a = layout::vu_tick_ang[i];
            tick (g, pivot, a, arcR - 1.5f, arcR + 30.0f, 3.5f);

            if (i > 7)
                text (g, juce::String ((int) layout::vu_tick_db[i]), polar (pivot, arcR + kFigureGap, a), kFigureHeight);
        }

    });

    // The 0 dB figure and tick are black; re-stamp them over the red band start.
    paintMask (c, redMask, red);
    // Black is painted after red so any black tick or figure overlapping the red band stays on
    // top.
    paintMask (c, blackMask, black);

    if (lit)
    {
        // Backlight scatters a little through the paper around the print.
        auto halo = blackMask;
        // The black print's mask is blurred and passed to darken with -0.03, producing the halo
        // around the print.
        blur (halo, 3.0f);
        darken (c, halo, -0.03f);
    }
}

} // namespace art
