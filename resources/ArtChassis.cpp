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
        int index;
    };

    std::vector<Tube> tubes()
    {
        std::vector<Tube> list;
        const int count = 8;

        for (int i = 0; i < count; ++i)
        {
            const bool rect = i == 0 || i == count - 1;
            const auto x = 560.0f + (2290.0f - 560.0f) * (float) i / (float) (count - 1);
            list.push_back ({ x, rect ? 80.0f : 66.0f, rect ? 1850.0f : 1905.0f, 2350.0f, rect, i });
        }

        return list;
    }

    juce::Colour heaterColour() { return juce::Colour (0xffff7a26); }

    // Where the back wall meets the chassis floor.
    constexpr float kFloorTop = 2318.0f;

    // Each tube's own small differences, fixed by its place in the row: how hot its heater runs
    // and in what colour, how far its getter flash reaches, how its plates sit.
    struct TubeCharacter
    {
        float heat, hue, getter, gap, plateShift, flickerSeed;
    };

    TubeCharacter characterOf (const Tube& tube)
    {
        const auto i = tube.index;
        return { 0.72f + 0.5f * hash01 (i, 1, 301u), hash01 (i, 2, 301u), 0.22f + 0.3f * hash01 (i, 3, 301u),
                 0.045f + 0.03f * hash01 (i, 4, 301u), 6.0f * (hash01 (i, 5, 301u) - 0.5f), 17.0f * (float) i };
    }

    Rgba heaterLight (const TubeCharacter& t, float intensity)
    {
        // Hotter heaters look yellower; each one a little different.
        const auto k = intensity * t.heat;
        const auto g = 0.40f + 0.12f * t.hue;
        return { k * 1.0f, k * g, k * (0.12f + 0.06f * t.hue), 0.0f };
    }

    // The back wall and the deck's front edge, with warm light pooled behind and below each tube.
    void drawBackWallAndDeck (Canvas& c, const std::vector<Tube>& list, bool lit)
    {
        const auto opening = kChassisOpening;

        shadeArea (c, opening.expanded (2.0f).getSmallestIntegerContainer(), 1, [=] (float x, float y)
        {
            Rgba p;

            if (y < kFloorTop)
            {
                const auto t = (y - opening.getY()) / (kDeckTop - opening.getY());
                const auto v = 0.055f + 0.05f * t + 0.012f * (fbm (x * 0.01f, y * 0.3f, 41u, 2) - 0.5f);
                p = Rgba::opaque (v, v * 0.97f, v * 0.93f);
            }
            else if (y < kDeckTop)
            {
                // The chassis floor, seen at a glancing angle: brushed steel, lighter toward us.
                const auto t = (y - kFloorTop) / (kDeckTop - kFloorTop);
                const auto brushed = fbm (x * 0.004f, y * 0.8f, 43u, 2) - 0.5f;
                const auto v = (0.075f + 0.06f * t) * (1.0f + 0.25f * brushed);
                p = Rgba::opaque (v, v * 0.98f, v * 0.95f);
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
                    const auto heat = characterOf (tube).heat;
                    const auto dx = (x - tube.x) / (tube.radius * 3.2f);
                    const auto dy = (y - (tube.bottom - 120.0f)) / 330.0f;
                    glow += std::exp (-(dx * dx + dy * dy)) * (y < kDeckTop ? 0.30f : 0.42f) * heat;

                    // A warm pool on the floor round each tube's foot.
                    if (y >= kFloorTop && y < kDeckTop)
                    {
                        const auto fx = (x - tube.x) / (tube.radius * 2.4f);
                        const auto fy = (y - (kDeckTop - 6.0f)) / 40.0f;
                        glow += 0.55f * heat * std::exp (-(fx * fx + fy * fy));
                    }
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
                // A bakelite socket in a steel saddle: the saddle's rim catches the light.
                const auto rim = smooth (0.72f, 0.86f, rr) * smooth (1.0f, 0.92f, rr);
                const auto body = 0.035f + 0.04f * clamp01 (-v) * (1.0f - 0.5f * std::abs (u))
                                  + 0.02f * (fbm (x * 0.1f, y * 0.1f, 351u, 2) - 0.5f);
                const auto k = body + rim * (0.1f + 0.22f * clamp01 (0.3f - u) * clamp01 (-v + 0.2f));
                return Rgba::opaque (k * 1.03f, k, k * 0.95f) * clamp01 ((1.0f - rr) * 12.0f);
            });
        }
    }

    void drawTube (Canvas& c, const Tube& tube, bool lit)
    {
        const auto R = tube.radius;
        const auto ch = characterOf (tube);
        const auto domeH = R * 0.95f;
        const auto baseTop = tube.bottom;
        const auto baseBottom = tube.bottom + 44.0f;
        const auto span = baseTop - tube.top;
        const auto plateTop = tube.top + span * (tube.rectifier ? 0.2f : 0.24f) + ch.plateShift;
        const auto plateBottom = baseTop - span * 0.3f + ch.plateShift;
        const auto micaTop = plateTop - 24.0f, micaBottom = plateBottom + 20.0f;
        const auto pressTop = baseTop - 46.0f;
        const auto getterEdge = tube.top + R * ch.getter;
        const auto area = juce::Rectangle<float> (tube.x - R - 4.0f, tube.top - domeH - 4.0f, R * 2.0f + 8.0f, baseBottom - tube.top + domeH + 20.0f);

        // Cast shadow of the bulb on the back wall, down and right.
        castShadow (c, area.getSmallestIntegerContainer(), [=] (juce::Graphics& g)
        {
            g.fillRoundedRectangle (area.reduced (4.0f, 0.0f).withTrimmedBottom (16.0f), R);
        }, 24.0f, 26, 14, lit ? 0.3f : 0.5f);

        // What lies behind the glass, kept before the tube is drawn over it: the glass bends it.
        const auto box = area.getSmallestIntegerContainer().getIntersection (c.area());
        std::vector<Rgba> behind ((size_t) (box.getWidth() * box.getHeight()));

        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
                behind[(size_t) (y * box.getWidth() + x)] = c.at (box.getX() + x, box.getY() + y);

        auto behindAt = [&behind, box] (float x, float y)
        {
            const auto ix = juce::jlimit (0, box.getWidth() - 1, (int) x - box.getX());
            const auto iy = juce::jlimit (0, box.getHeight() - 1, (int) y - box.getY());
            return behind[(size_t) (iy * box.getWidth() + ix)];
        };

        shadeArea (c, box, 2, [=] (float x, float y)
        {
            const auto u = (x - tube.x) / R;
            const auto au = std::abs (u);

            // Bakelite base, mottled, with a moulded ring; the pins show below it.
            if (y >= baseTop)
            {
                if (y > baseBottom)
                {
                    // Pins reaching down into the socket.
                    const auto pinY = y - baseBottom;
                    const auto pinU = std::fmod (std::abs (u) + 0.09f, 0.36f) - 0.18f;

                    if (pinY < 12.0f && au < 0.8f && std::abs (pinU) < 0.045f)
                    {
                        const auto n = Vec3 (pinU / 0.045f, 0.0f, 1.0f).normalised();
                        const auto v = 0.25f + 0.5f * Shading::environment (n) + 0.4f * Shading::specular (n, 20.0f);
                        return Rgba::opaque (v, v * 0.97f, v * 0.9f) * (1.0f - 0.5f * pinY / 12.0f);
                    }

                    return Rgba {};
                }

                if (au > 1.04f)
                    return Rgba {};

                const auto nz = std::sqrt (std::max (0.0f, 1.0f - u * u / 1.09f));
                const auto n = Vec3 (u / 1.04f, -0.1f, nz).normalised();
                const auto mottle = fbm (x * 0.08f, y * 0.08f, 311u + (uint32_t) tube.index, 3) - 0.5f;
                const auto grit = hash01 ((int) (x * 2.0f), (int) (y * 2.0f), 312u) - 0.5f;
                auto v = 0.035f + 0.07f * Shading::diffuse (n) + 0.1f * Shading::specular (n, 25.0f)
                         + 0.05f * (Shading::environment (n) - 0.12f);
                v *= 1.0f + 0.5f * mottle + 0.15f * grit;

                // The base's top edge is rounded over and catches the light.
                v += 0.06f * smooth (baseTop + 4.0f, baseTop, y) * (1.0f - 0.5f * au);

                const auto ring = std::abs (y - (baseTop + 10.0f)) < 1.5f ? 1.6f : (std::abs (y - (baseTop + 12.5f)) < 1.2f ? 0.55f : 1.0f);
                v *= ring;

                if (y > baseBottom - 8.0f)
                    v *= 0.6f;

                auto p = Rgba::opaque (v * 1.12f, v * 0.92f, v * 0.76f);

                if (lit)
                {
                    // The heater's light reaches the top of the base through the glass.
                    const auto warm = heaterLight (ch, 0.16f * std::exp (-(y - baseTop) / 10.0f));
                    p = { p.r + warm.r, p.g + warm.g, p.b + warm.b, 1.0f };
                }

                return p * clamp01 ((1.04f - au) * R);
            }

            // Inside the envelope? A cylinder with a round dome.
            float inside;

            if (y >= tube.top)
                inside = 1.0f - au;
            else
            {
                const auto vv = (tube.top - y) / domeH;
                inside = 1.0f - std::sqrt (u * u + vv * vv);
            }

            if (inside < -0.02f)
                return Rgba {};

            const auto cover = clamp01 (inside * R + 0.5f);

            // The back wall through the glass: pulled in toward the middle, darkened and tinted.
            const auto bent = behindAt (tube.x + R * u * (0.72f + 0.45f * u * u), y + 5.0f * u * u);
            float r = bent.r * 0.7f, g = bent.g * 0.74f, b = bent.b * 0.72f;

            auto paint = [&r, &g, &b] (float pr, float pg, float pb, float alpha)
            {
                r = mix (r, pr, alpha); g = mix (g, pg, alpha); b = mix (b, pb, alpha);
            };

            auto add = [&r, &g, &b] (const Rgba& light)
            {
                r += light.r; g += light.g; b += light.b;
            };

            // Support rods from the lower mica to the upper, outside the plates.
            for (auto rodU : { -0.74f, 0.74f })
            {
                const auto d = std::abs (u - rodU) * R;

                if (d < 2.2f && y > micaTop - 34.0f && y < micaBottom + 30.0f)
                {
                    const auto n = Vec3 ((u - rodU) * R / 2.2f, 0.0f, 1.0f).normalised();
                    const auto v = 0.12f + 0.35f * Shading::environment (n) + 0.3f * Shading::specular (n, 30.0f);
                    paint (v, v * 0.95f, v * 0.88f, clamp01 (2.2f - d));
                }
            }

            // The plates: two dark halves of carbonised nickel with stamped ribs and folded
            // flanges, the heater showing through the seam between them.
            const auto plateHalf = 0.6f;
            const bool inPlateRows = y > plateTop && y < plateBottom;

            if (inPlateRows && au < plateHalf)
            {
                const auto seam = au < ch.gap;
                const auto across = clamp01 ((au - ch.gap) / (plateHalf - ch.gap));
                const auto ribs = 0.7f + 0.3f * std::pow (std::abs (std::cos (across * 3.0f * kPi)), 3.0f);
                const auto bands = 1.0f - 0.25f * (smooth (plateTop + 14.0f, plateTop + 18.0f, y) - smooth (plateTop + 20.0f, plateTop + 24.0f, y))
                                   - 0.25f * (smooth (plateBottom - 24.0f, plateBottom - 20.0f, y) - smooth (plateBottom - 18.0f, plateBottom - 14.0f, y));
                const auto carbon = 1.0f + 0.35f * (fbm (x * 0.25f, y * 0.06f, 321u + (uint32_t) tube.index, 3) - 0.5f);
                const auto n = Vec3 (u * 0.9f, 0.0f, 1.0f).normalised();
                auto v = (0.035f + 0.06f * Shading::diffuse (n) + 0.05f * Shading::environment (n)) * ribs * bands * carbon;
                const auto flange = smooth (0.86f, 0.97f, across) * smooth (1.0f, 0.97f, across) * (u < 0.0f ? 0.12f : 0.05f);
                const auto innerEdge = smooth (0.06f, 0.0f, across) * (u < 0.0f ? 0.04f : 0.1f);
                const auto lip = (smooth (plateTop + 5.0f, plateTop, y) + smooth (plateBottom - 5.0f, plateBottom, y)) * 0.04f;
                v += lip;

                if (! seam)
                    paint (v + flange + innerEdge, v * 0.98f + flange + innerEdge, v * 1.04f + flange + innerEdge, 1.0f);
                else
                    paint (0.02f, 0.02f, 0.02f, 1.0f);

                if (lit)
                {
                    // The cathode's glow through the seam, uneven along its length, and its light
                    // on the plates' inner edges.
                    const auto along = fbm (ch.flickerSeed, y * 0.035f, 322u, 2);
                    // Grid turns cross the seam as fine dark lines.
                    const auto gridTurn = std::abs (std::fmod (y - plateTop + 2.0f * along, 3.6f) - 1.8f) < 0.5f ? 0.6f : 1.0f;
                    const auto ends = std::exp (-(y - plateTop) / 30.0f) + std::exp (-(plateBottom - y) / 24.0f);
                    const auto seamGlow = seam ? (0.3f + 0.5f * along * along + 0.8f * ends) * (0.6f + 0.4f * smooth (ch.gap, 0.0f, au)) * gridTurn : 0.0f;
                    const auto edgeLight = seam ? 0.0f : 0.22f * std::exp (-(au - ch.gap) / 0.035f) * (0.4f + 0.6f * along);
                    // Through the folded seams at the plates' outer sides, a thread of light.
                    const auto sideSeam = std::abs (au - (plateHalf - 0.015f)) < 0.012f ? 0.25f * (0.3f + along) : 0.0f;
                    add (heaterLight (ch, seamGlow + edgeLight + sideSeam));
                }
            }

            // The cathode's ends above and below the plates, and the grid's side rods.
            const auto cathodeEnd = (y > micaTop + 4.0f && y <= plateTop) || (y >= plateBottom && y < micaBottom - 3.0f);

            if (cathodeEnd && au < 0.085f)
            {
                const auto n = Vec3 (u / 0.085f, 0.0f, 1.0f).normalised();

                if (lit)
                {
                    const auto fromPlate = y < plateTop ? plateTop - y : y - plateBottom;
                    const auto glow = (1.3f - 0.5f * au / 0.085f) * (0.75f + 0.25f * std::exp (-fromPlate / 8.0f));
                    paint (0.0f, 0.0f, 0.0f, 0.0f);
                    add (heaterLight (ch, glow));
                }
                else
                {
                    const auto v = 0.25f + 0.35f * Shading::environment (n);
                    paint (v, v, v * 0.96f, 0.95f);
                }
            }

            for (auto gridU : { -0.2f, 0.2f })
            {
                const auto d = std::abs (u - gridU) * R;

                if (d < 1.6f && cathodeEnd)
                    paint (0.42f, 0.27f, 0.16f, clamp01 (1.6f - d));   // copper
            }

            // Mica spacers: thin discs seen a little from above, with toothed edges that hold
            // the glass.
            for (auto my : { micaTop, micaBottom })
            {
                const auto teeth = 0.93f + 0.03f * (std::sin (u * 46.0f) > 0.0f ? 1.0f : 0.0f);
                const auto e = (u / teeth) * (u / teeth) + ((y - my) / 4.5f) * ((y - my) / 4.5f);

                if (e < 1.0f)
                {
                    const auto sparkle = hash01 ((int) (x * 0.7f), (int) (y * 0.7f), 331u);
                    const auto v = 0.2f + 0.22f * sparkle * sparkle + 0.08f * (1.0f - au);
                    paint (v, v * 0.97f, v * 0.88f, 0.62f);
                }
                else if (y > my && y < my + 6.0f && au < teeth)
                {
                    paint (0.22f, 0.21f, 0.19f, 0.45f);    // the disc's edge
                }

                if (lit && std::abs (y - my) < 8.0f && au < 0.4f)
                    add (heaterLight (ch, 0.3f * (1.0f - au / 0.4f)));
            }

            // The getter cup above the upper mica.
            {
                const auto gy = micaTop - 30.0f;
                const auto e = (u / 0.3f) * (u / 0.3f) + ((y - gy) / 5.0f) * ((y - gy) / 5.0f);

                if (e < 1.0f)
                    paint (0.2f, 0.19f, 0.18f, 0.9f);
            }

            // The glass press at the foot, with its lead wires fanning down to the pins.
            if (y > pressTop && au < 0.8f)
            {
                const auto t = (y - pressTop) / (baseTop - pressTop);
                const auto press = 0.1f + 0.07f * (1.0f - t);
                paint (press, press * 1.02f, press * 0.98f, 0.55f * smooth (0.8f, 0.6f, au));

                for (int w = 0; w < 6; ++w)
                {
                    const auto top = -0.5f + 0.2f * (float) w;
                    const auto bottom = top * 1.45f;
                    const auto wu = mix (top, bottom, t);

                    if (std::abs (u - wu) * R < 1.1f)
                        paint (0.3f, 0.28f, 0.25f, 0.6f);
                }
            }

            // Getter flash: a silvery mirror on the inside of the dome, mottled at its edge.
            const auto flashEdge = getterEdge + 10.0f * (fbm (u * 3.0f, ch.flickerSeed, 341u, 3) - 0.5f);

            if (y < flashEdge)
            {
                const auto t = smooth (flashEdge, flashEdge - 18.0f, y);
                const auto vv = y < tube.top ? (tube.top - y) / domeH : 0.0f;
                const auto n = Vec3 (u, -vv, std::sqrt (std::max (0.02f, 1.0f - u * u - vv * vv))).normalised();
                // A mirror shows the room: the soft box bright, the rest dark.
                const auto env = Shading::environment (n);
                const auto mirror = 0.07f + 0.75f * env * env * (0.85f + 0.15f * fbm (x * 0.1f, y * 0.1f, 342u, 2))
                                    + 0.5f * Shading::specular (n, 60.0f);
                const auto edgeTint = 1.0f - t;
                paint (mirror * (1.0f + 0.08f * edgeTint), mirror * (0.98f - 0.05f * edgeTint), mirror * (0.96f + 0.04f * edgeTint), 0.92f * t);
            }

            // Light inside the glass: a warm haze from the heater, stronger near the plates, and a
            // halo round the glowing cathode ends.
            if (lit)
            {
                const auto rows = smooth (micaTop - 60.0f, plateTop, y) * smooth (micaBottom + 60.0f, plateBottom, y);
                const auto dx = u * R;
                const auto dTop = y - (plateTop - 10.0f), dBottom = y - (plateBottom + 8.0f);
                const auto halo = 0.3f * std::exp (-(dx * dx + dTop * dTop) / 500.0f) + 0.22f * std::exp (-(dx * dx + dBottom * dBottom) / 400.0f);
                add (heaterLight (ch, 0.07f * rows * (1.0f - 0.5f * au) + 0.03f + halo));
            }

            // The glass itself: darker and greener where it is seen at a slant, a bright line at
            // its very edge, reflections of the soft box and of the room.
            const auto slant = smooth (0.7f, 1.0f, au);
            paint (0.04f, 0.055f, 0.05f, slant * 0.45f);

            const auto rim = smooth (0.93f, 0.985f, au) * smooth (1.0f, 0.985f, au) * 0.22f;
            const auto streak = smooth (0.09f, 0.03f, std::abs (u + 0.56f)) * 0.42f
                                + smooth (0.04f, 0.01f, std::abs (u + 0.42f)) * 0.12f
                                + smooth (0.06f, 0.015f, std::abs (u - 0.62f)) * 0.1f;
            const auto domeSpot = y < tube.top ? 0.4f * std::exp (-((u + 0.38f) * (u + 0.38f) + std::pow ((tube.top - y) / domeH - 0.45f, 2.0f)) / 0.025f) : 0.0f;
            const auto fade = y > tube.top ? 0.75f + 0.25f * smooth (baseTop, tube.top, y) : 1.0f;
            const auto refl = (streak * fade + domeSpot + rim) * (lit ? 0.85f : 1.0f);
            r += refl * 0.92f; g += refl * 0.94f; b += refl;

            if (lit)
                add (heaterLight (ch, slant * 0.1f));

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
            darken (c, shifted (cut, 0, 2), -0.12f);
            paintMask (c, cut, juce::Colour (0xff140e07), 0.96f);
        };

        engrave ([plate] (juce::Graphics& g)
        {
            using namespace layout;
            const auto& bplus = kTrims[6];
            const auto& dcL = kTrims[7];
            const auto& dcR = kTrims[8];
            text (g, "B+ VOLT ADJ", { bplus.x, 2150.0f }, 42.0f, 1.5f);
            text (g, "D.C. THRESHOLD", { (dcL.x + dcR.x) * 0.5f, 2078.0f }, 42.0f, 2.5f);
            text (g, "LEFT-LAT", { dcL.x, 2150.0f }, 42.0f, 1.0f);
            text (g, "RIGHT-VERT", { dcR.x, 2150.0f }, 42.0f, 1.0f);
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
