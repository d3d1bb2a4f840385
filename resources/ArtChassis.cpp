// The chassis seen through the panel's opening: back wall and deck, the tubes with their
// light, the brass trim plate with its engraving, and the chrome trim round the opening.

#include "ArtPanelParts.h"

namespace art::panel
{

namespace
{
    //==========================================================================
    // Tubes in the chassis, seen through the opening.
    struct Tube
    {
        float x, radius, top, bottom;
        bool rectifier;
    };

    std::vector<Tube> tubes()
    {
        std::vector<Tube> list;
        const int count = 8;

        for (int i = 0; i < count; ++i)
        {
            const bool rect = i == 0 || i == count - 1;
            const auto x = 560.0f + (2290.0f - 560.0f) * (float) i / (float) (count - 1);
            list.push_back ({ x, rect ? 80.0f : 66.0f, rect ? 1850.0f : 1905.0f, 2350.0f, rect });
        }

        return list;
    }

    juce::Colour heaterColour() { return juce::Colour (0xffff7a26); }

    // The back wall and the deck's front edge, with warm light pooled behind and below each tube.
    void drawBackWallAndDeck (Canvas& c, const std::vector<Tube>& list, bool lit)
    {
        const auto opening = kChassisOpening;

        shadeArea (c, opening.expanded (2.0f).getSmallestIntegerContainer(), 1, [=] (float x, float y)
        {
            Rgba p;

            if (y < kDeckTop)
            {
                const auto t = (y - opening.getY()) / (kDeckTop - opening.getY());
                const auto v = 0.055f + 0.05f * t + 0.012f * (fbm (x * 0.01f, y * 0.3f, 41u, 2) - 0.5f);
                p = Rgba::opaque (v, v * 0.97f, v * 0.93f);
            }
            else
            {
                // The deck's front edge, painted like the panel and lit from above.
                const auto t = (y - kDeckTop) / (opening.getBottom() - kDeckTop);
                const auto v = 0.16f - 0.08f * t + 0.02f * (hash01 ((int) x, (int) y, 42u) - 0.5f);
                p = Rgba::opaque (v, v * 0.96f, v * 0.9f);
            }

            if (lit)
            {
                // Warm light pooled behind and below each glowing tube.
                float glow = 0.0f;

                for (const auto& tube : list)
                {
                    const auto dx = (x - tube.x) / (tube.radius * 3.2f);
                    const auto dy = (y - (tube.bottom - 120.0f)) / 330.0f;
                    glow += std::exp (-(dx * dx + dy * dy)) * (y < kDeckTop ? 0.30f : 0.42f);
                }

                const auto warm = heaterColour();
                p = { p.r + glow * warm.getFloatRed() * 0.5f, p.g + glow * warm.getFloatGreen() * 0.5f,
                      p.b + glow * warm.getFloatBlue() * 0.5f, 1.0f };
            }

            return p;
        });
    }

    void drawSockets (Canvas& c, const std::vector<Tube>& list)
    {
        for (const auto& tube : list)
        {
            const auto sock = juce::Rectangle<float> (tube.radius * 2.5f, 44.0f).withCentre ({ tube.x, kDeckTop + 10.0f });
            shadeArea (c, sock.expanded (2.0f).getSmallestIntegerContainer(), 2, [=] (float x, float y)
            {
                const auto u = (x - tube.x) / (sock.getWidth() * 0.5f);
                const auto v = (y - sock.getCentreY()) / (sock.getHeight() * 0.5f);
                const auto rr = u * u + v * v;
                if (rr > 1.0f)
                    return Rgba {};
                const auto k = 0.12f + 0.25f * clamp01 (1.0f - std::abs (u + 0.3f)) * clamp01 (-v + 0.4f);
                return Rgba::opaque (k, k, k * 1.02f) * clamp01 ((1.0f - rr) * 12.0f);
            });
        }
    }

    void drawTube (Canvas& c, const Tube& tube, bool lit)
    {
        const auto R = tube.radius;
        const auto domeH = R * 0.95f;
        const auto baseTop = tube.bottom;
        const auto baseBottom = tube.bottom + 44.0f;
        const auto plateTop = tube.top + (baseTop - tube.top) * (tube.rectifier ? 0.16f : 0.2f);
        const auto plateBottom = baseTop - (baseTop - tube.top) * 0.27f;
        const auto area = juce::Rectangle<float> (tube.x - R - 4.0f, tube.top - domeH - 4.0f, R * 2.0f + 8.0f, baseBottom - tube.top + domeH + 8.0f);
        const auto warm = heaterColour();

        // Cast shadow of the bulb on the back wall, down and right.
        castShadow (c, area.getSmallestIntegerContainer(), [=] (juce::Graphics& g)
        {
            g.fillRoundedRectangle (area.reduced (4.0f, 0.0f).withTrimmedTop (0.0f), R);
        }, 24.0f, 26, 14, lit ? 0.35f : 0.5f);

        shadeArea (c, area.getSmallestIntegerContainer(), 2, [=, &c] (float x, float y)
        {
            const auto u = (x - tube.x) / R;

            // Bakelite base.
            if (y >= baseTop)
            {
                if (y > baseBottom || std::abs (u) > 1.04f)
                    return Rgba {};
                const auto nz = std::sqrt (std::max (0.0f, 1.0f - u * u / 1.09f));
                const auto n = Vec3 (u / 1.04f, -0.1f, nz).normalised();
                auto v = 0.03f + 0.08f * Shading::diffuse (n) + 0.12f * Shading::specular (n, 30.0f);
                if (y > baseBottom - 8.0f)
                    v *= 0.6f;
                return Rgba::opaque (v * 1.05f, v * 0.95f, v * 0.85f);
            }

            // Inside the bulb outline?
            float inside;
            if (y >= tube.top)
                inside = 1.0f - std::abs (u);
            else
            {
                const auto vv = (tube.top - y) / domeH;
                inside = 1.0f - std::sqrt (u * u + vv * vv);
            }

            if (inside < -0.02f)
                return Rgba {};

            const auto cover = clamp01 (inside * R + 0.5f);
            const auto& bg = c.at ((int) x, (int) y);
            float r = bg.r * 0.82f, g = bg.g * 0.84f, b = bg.b * 0.82f;

            // Electrodes: twin plates with a gap, mica spacers, support rods.
            const auto plateHalf = 0.66f;
            const bool inPlateRows = y > plateTop && y < plateBottom;
            const auto au = std::abs (u);

            if (inPlateRows && au < plateHalf && au > 0.07f)
            {
                const auto across = (au - 0.07f) / (plateHalf - 0.07f);
                const auto ribs = 0.9f + 0.1f * std::sin (across * 18.0f);
                const auto side = u < 0.0f ? 1.1f : 0.85f;
                const auto v = (0.11f + 0.06f * (1.0f - across)) * ribs * side
                               * (0.85f + 0.15f * smooth (plateBottom, plateTop, y));
                // Folded flanges catch a little light at the plate's sides.
                const auto flange = smooth (0.9f, 1.0f, across) * (u < 0.0f ? 0.12f : 0.05f);
                r = v + flange; g = v + flange; b = v * 1.05f + flange;

                if (lit)
                {
                    // The heater's light catches the plates' inner edges.
                    const auto edgeLight = 0.22f * std::exp (-(au - 0.07f) / 0.06f);
                    r += edgeLight * warm.getFloatRed();
                    g += edgeLight * warm.getFloatGreen() * 0.8f;
                    b += edgeLight * warm.getFloatBlue() * 0.5f;
                }
            }

            // The glass press at the foot, with its lead wires.
            if (y > baseTop - 34.0f && au < 0.75f)
            {
                const auto t = (y - (baseTop - 34.0f)) / 34.0f;
                const auto press = 0.1f + 0.08f * (1.0f - t);
                const auto wire = std::abs (std::fmod (u + 1.0f, 0.22f) - 0.11f) < 0.012f ? 0.18f : 0.0f;
                r = mix (r, press + wire, 0.7f); g = mix (g, press + wire, 0.7f); b = mix (b, press * 1.05f + wire, 0.7f);
            }

            const auto micaTop = plateTop - 14.0f, micaBottom = plateBottom + 10.0f;

            for (auto my : { micaTop, micaBottom })
            {
                if (std::abs (y - my) < 4.0f && au < 0.9f)
                {
                    const auto v = 0.42f + 0.1f * hash01 ((int) x, (int) y, 43u);
                    r = mix (r, v, 0.75f); g = mix (g, v * 0.97f, 0.75f); b = mix (b, v * 0.9f, 0.75f);
                }
            }

            if (std::abs (au - 0.8f) < 0.035f && y > micaTop - 20.0f && y < baseTop)
            {
                const auto v = 0.3f;
                r = mix (r, v, 0.8f); g = mix (g, v, 0.8f); b = mix (b, v, 0.8f);
            }

            // Getter flash: a silvery mirror in the dome.
            if (y < tube.top + R * 0.25f)
            {
                const auto t = smooth (tube.top + R * 0.25f, tube.top - domeH * 0.2f, y);
                const auto silver = 0.18f + 0.22f * smooth (0.9f, -0.3f, u) * (1.0f - t * 0.4f);
                r = mix (r, silver, t * 0.9f); g = mix (g, silver, t * 0.9f); b = mix (b, silver * 1.04f, t * 0.9f);
            }

            // Heater glow, through the gap between the plates and above and below them.
            if (lit)
            {
                const auto gapGlow = std::exp (-u * u / 0.012f) * (inPlateRows ? 0.9f : 0.0f)
                                     * (0.7f + 0.3f * std::sin ((y - plateTop) * 0.02f));
                const auto dyTop = (y - (plateTop - 4.0f)) / 18.0f;
                const auto dyBottom = (y - (plateBottom + 2.0f)) / 14.0f;
                const auto endGlow = std::exp (-u * u / 0.03f) * (std::exp (-dyTop * dyTop) * 1.2f + std::exp (-dyBottom * dyBottom) * 0.9f);
                const auto haze = 0.10f * (1.0f - au * 0.5f) * smooth (tube.top - domeH, plateTop, y);
                const auto glow = gapGlow + endGlow + haze;
                r += glow * warm.getFloatRed();
                g += glow * warm.getFloatGreen() * 0.9f;
                b += glow * warm.getFloatBlue() * 0.7f;
                // Hot cores look yellow-white.
                const auto core = clamp01 (glow - 0.8f);
                r += core * 0.3f; g += core * 0.35f; b += core * 0.2f;
            }

            // Glass: darker, greener edges, two vertical reflections of the soft box.
            const auto edge = smooth (0.72f, 1.0f, au);
            r = mix (r, 0.05f, edge * 0.5f); g = mix (g, 0.07f, edge * 0.5f); b = mix (b, 0.06f, edge * 0.5f);

            const auto streak = smooth (0.68f, 0.6f, std::abs (u + 0.52f) * 6.0f) * 0.45f
                                + smooth (0.4f, 0.0f, std::abs (u - 0.55f)) * 0.06f;
            const auto domeSpot = y < tube.top ? 0.35f * std::exp (-((u + 0.35f) * (u + 0.35f) + std::pow ((tube.top - y) / domeH - 0.5f, 2.0f)) / 0.03f) : 0.0f;
            const auto refl = (streak + domeSpot) * (lit ? 0.8f : 1.0f);
            r += refl * 0.9f; g += refl * 0.92f; b += refl * 0.95f;

            if (lit)
            {
                // The glow lights the inside of the glass near the edges too.
                const auto rim = edge * 0.12f;
                r += rim * warm.getFloatRed(); g += rim * warm.getFloatGreen() * 0.8f; b += rim * warm.getFloatBlue() * 0.5f;
            }

            return Rgba::opaque (r, g, b) * cover;
        });
    }

    // The brass trim plate at the right, with its shadow on the back wall, its engraving, the
    // recesses round its trims and its corner screws.
    void drawBrassPlate (Canvas& c, float nearestTubeX, bool lit)
    {
        const auto plate = kBrassPlate;
        castShadow (c, plate.getSmallestIntegerContainer(),
                    [plate] (juce::Graphics& g) { g.fillRoundedRectangle (plate, 16.0f); }, 18.0f, 14, 18, 0.6f);

        shadeArea (c, plate.getSmallestIntegerContainer(), 2, [=] (float x, float y)
        {
            const auto d = roundRectDistance (x, y, plate, 16.0f);
            if (d > 1.0f)
                return Rgba {};
            const auto cover = clamp01 (0.5f - d);
            const auto brushed = fbm (x * 0.004f, y * 0.9f, 51u, 3) - 0.5f;
            const auto fine = hash01 ((int) (x * 0.25f), (int) y, 52u) - 0.5f;
            // Bevelled edge: bright on top and left, dark on bottom and right.
            const auto bevel = smooth (-7.0f, 0.0f, d);
            const auto topLeft = (y - plate.getY() < 8.0f || x - plate.getX() < 8.0f) ? 1.0f : -1.0f;
            auto k = 0.5f + 0.08f * brushed + 0.05f * fine + bevel * topLeft * 0.25f
                     + 0.12f * smooth (plate.getBottom(), plate.getY(), y) * smooth (plate.getRight(), plate.getX(), x);

            if (lit)
                k += 0.55f * std::exp (-(x - nearestTubeX) / 500.0f) * std::exp (-std::pow ((y - 2200.0f) / 400.0f, 2.0f));

            return Rgba::straight (0.78f * k, 0.6f * k, 0.33f * k, cover);
        });

        // Engraved legends: cut through to dark metal, a thin bright lip below.
        auto engrave = [&] (const std::function<void (juce::Graphics&)>& draw)
        {
            const auto area = plate.getSmallestIntegerContainer();
            const auto cut = drawMask (area, draw);
            darken (c, shifted (cut, 0, 2), -0.25f);
            paintMask (c, cut, juce::Colour (0xff1c140a), 0.92f);
        };

        engrave ([plate] (juce::Graphics& g)
        {
            using namespace layout;
            const auto& bplus = kTrims[6];
            const auto& dcL = kTrims[7];
            const auto& dcR = kTrims[8];
            text (g, "B+ VOLT ADJ", { bplus.x, 2150.0f }, 40.0f, 2.0f);
            text (g, "D.C. THRESHOLD", { (dcL.x + dcR.x) * 0.5f, 2080.0f }, 40.0f, 3.0f);
            text (g, "LEFT-LAT", { dcL.x, 2150.0f }, 36.0f, 1.5f);
            text (g, "RIGHT-VERT", { dcR.x, 2150.0f }, 36.0f, 1.5f);
            g.fillRect (juce::Rectangle<float> (dcL.x - 80.0f, 2110.0f, dcR.x - dcL.x + 160.0f, 3.0f));

            for (int i = 6; i < 9; ++i)
            {
                g.fillPath (signPath (false, { kTrims[(size_t) i].x - 70.0f, kTrims[(size_t) i].y }, 40.0f));
                g.fillPath (signPath (true, { kTrims[(size_t) i].x + 70.0f, kTrims[(size_t) i].y }, 40.0f));
            }

            text (g, "ADJUST WITH INSULATED TOOL ONLY", { plate.getCentreX(), 2350.0f }, 30.0f, 2.5f);
            text (g, "CALIBRATION", { plate.getCentreX(), 1868.0f }, 44.0f, 8.0f);
            g.fillRect (juce::Rectangle<float> (plate.getCentreX() - 170.0f, 1908.0f, 340.0f, 3.0f));
            text (g, "SERIAL No. 0417", { plate.getCentreX(), 1946.0f }, 30.0f, 3.0f);
        });

        // Recesses around the brass trims and the plate's corner screws.
        for (int i = 6; i < 9; ++i)
        {
            const auto p = toJuce (layout::kTrims[(size_t) i].centre());
            const auto headR = layout::kTrims[(size_t) i].headRadius();
            shadeArea (c, juce::Rectangle<float> (headR * 2.0f + 24.0f, headR * 2.0f + 24.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                       [p, headR] (float x, float y)
                       {
                           const auto r = std::hypot (x - p.x, y - p.y);
                           if (r > headR + 9.0f)
                               return Rgba {};
                           const auto ny = (y - p.y) / std::max (r, 1.0f);
                           const auto cover = clamp01 (headR + 8.5f - r) * 0.9f;
                           const auto v = r < headR + 3.0f ? 0.015f : 0.06f + 0.12f * clamp01 (ny);
                           return Rgba::straight (v * 1.2f, v, v * 0.7f, cover);
                       });
        }

        const juce::Point<float> plateScrews[] { { plate.getX() + 26.0f, plate.getY() + 26.0f }, { plate.getRight() - 26.0f, plate.getY() + 26.0f },
                                                 { plate.getX() + 26.0f, plate.getBottom() - 26.0f }, { plate.getRight() - 26.0f, plate.getBottom() - 26.0f } };
        int n = 0;

        for (auto p : plateScrews)
        {
            shadowDisc (c, p, 14.0f, 3.0f, 2, 3, 0.6f);
            const auto slot = 70.0f + 41.0f * (float) n++;
            shadeArea (c, juce::Rectangle<float> (32.0f, 32.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                       [p, slot] (float x, float y) { return shadeScrew (x - p.x, y - p.y, 14.0f, slot, Metal::brass); });
        }
    }

    void drawChassisInterior (Canvas& c, bool lit)
    {
        const auto opening = kChassisOpening;
        const auto list = tubes();

        drawBackWallAndDeck (c, list, lit);
        drawSockets (c, list);

        for (const auto& tube : list)
            drawTube (c, tube, lit);

        drawBrassPlate (c, list.back().x, lit);

        // The panel's thickness shades the top of the opening.
        auto lipShadow = drawMask (opening.getSmallestIntegerContainer(), [opening] (juce::Graphics& g)
        {
            g.fillRect (opening.withHeight (40.0f).translated (0.0f, -20.0f));
            g.fillRect (opening.withWidth (30.0f).translated (-15.0f, 0.0f));
        });
        blur (lipShadow, 30.0f);
        darken (c, lipShadow, 0.75f);
    }

}

void drawChassisOpening (Canvas& c, bool lit)
{
    const auto opening = kChassisOpening;

    // The interior is rendered on its own canvas and shows only inside the opening.
    const auto box = opening.getSmallestIntegerContainer();
    Canvas interior (box.getWidth(), box.getHeight(), box.getX(), box.getY());
    drawChassisInterior (interior, lit);

    shadeArea (c, opening.expanded (26.0f).getSmallestIntegerContainer(), 2, [&] (float x, float y)
    {
        const auto d = roundRectDistance (x, y, opening, kOpeningCorner);

        if (d < 0.0f)
        {
            const auto ix = juce::jlimit (interior.ox, interior.ox + interior.w - 1, (int) x);
            const auto iy = juce::jlimit (interior.oy, interior.oy + interior.h - 1, (int) y);
            return interior.at (ix, iy);
        }

        if (d > 22.0f)
            return Rgba {};

        // A rolled chrome trim around the opening.
        const auto t = d / 22.0f;
        const auto gx = roundRectDistance (x + 1.0f, y, opening, kOpeningCorner) - roundRectDistance (x - 1.0f, y, opening, kOpeningCorner);
        const auto gy = roundRectDistance (x, y + 1.0f, opening, kOpeningCorner) - roundRectDistance (x, y - 1.0f, opening, kOpeningCorner);
        const auto slope = (t - 0.5f) * 2.6f;
        const auto n = Vec3 (gx * 0.5f * slope, gy * 0.5f * slope, 1.0f).normalised();
        auto v = 0.08f + 0.55f * Shading::environment (n) * 0.8f + 0.5f * Shading::specular (n, 40.0f);
        v *= 0.75f;

        if (lit)
        {
            const auto near = 0.1f + 0.15f * smooth (opening.getY(), opening.getBottom(), y);
            const auto w = heaterColour();
            return Rgba::opaque (v + near * w.getFloatRed() * 0.4f, v * 0.98f + near * w.getFloatGreen() * 0.4f, v * 0.95f + near * w.getFloatBlue() * 0.3f)
                   * clamp01 (22.5f - d);
        }

        return Rgba::opaque (v, v * 0.99f, v * 0.97f) * clamp01 (22.5f - d);
    });
}
} // namespace art::panel
