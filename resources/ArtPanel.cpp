// The painted front panel: steel, legends, meter cases and faces, the chassis window with its
// tubes and brass trim plate, the pilot lamp's bezel and the trims' escutcheons.

#include "ArtObjects.h"

namespace art
{

namespace
{
    const juce::Colour kLegendInk { 0xffe9dcbc };
    const juce::Rectangle<float> kChassisOpening { 400.0f, 1715.0f, 2995.0f, 755.0f };
    constexpr float kOpeningCorner = 22.0f;
    const juce::Rectangle<float> kBrassPlate { 2455.0f, 1785.0f, 905.0f, 610.0f };
    constexpr float kDeckTop = 2392.0f;

    juce::Rectangle<float> meterCase (int meter)
    {
        return { 705.0f, 235.0f + 752.5f * (float) meter, 570.0f, 560.0f };
    }

    //==========================================================================
    // The steel panel's paint: a warm dark grey under a soft light from the upper left.
    void paintSteel (Canvas& c)
    {
        parallelRows (c.h, [&] (int row)
        {
            const int gy = c.oy + row;

            for (int gx = c.ox; gx < c.ox + c.w; ++gx)
            {
                const auto x = (float) gx, y = (float) gy;
                const auto light = 1.07f - 0.09f * x / (float) layout::kArtworkWidth - 0.13f * y / (float) layout::kArtworkHeight
                                   + 0.05f * std::exp (-((x - 900.0f) * (x - 900.0f) + (y - 300.0f) * (y - 300.0f)) / 1.8e6f);
                const auto peel = fbm (x * 0.22f, y * 0.22f, 11u, 3) - 0.5f;
                const auto mottle = fbm (x * 0.004f, y * 0.004f, 12u, 3) - 0.5f;
                const auto grain = hash01 (gx, gy, 13u) - 0.5f;
                const auto k = light * (1.0f + 0.07f * peel + 0.06f * mottle + 0.035f * grain);

                // The panel's rolled edges catch the light on top and left.
                const auto edge = smooth (8.0f, 0.0f, x) * 0.18f + smooth (8.0f, 0.0f, y) * 0.22f
                                  - smooth ((float) layout::kArtworkWidth - 8.0f, (float) layout::kArtworkWidth, x) * 0.25f - smooth ((float) layout::kArtworkHeight - 8.0f, (float) layout::kArtworkHeight, y) * 0.3f;
                const auto b = k * (1.0f + edge);
                c.at (gx, gy) = Rgba::opaque (0.205f * b, 0.193f * b, 0.176f * b);
            }
        });
    }

    //==========================================================================
    // Soft shadows of objects standing on the panel.
    void castShadow (Canvas& c, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& shape,
                     float radius, int dx, int dy, float opacity)
    {
        auto mask = drawMask (area.expanded ((int) (radius * 2.0f) + 4), shape);
        blur (mask, radius);
        darken (c, shifted (mask, dx, dy), opacity);
    }

    void shadowDisc (Canvas& c, juce::Point<float> centre, float radius, float blurRadius, int dx, int dy, float opacity)
    {
        const auto r = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
        castShadow (c, r.getSmallestIntegerContainer(), [r] (juce::Graphics& g) { g.fillEllipse (r); }, blurRadius, dx, dy, opacity);
    }

    //==========================================================================
    // Screen-printed legends: cream ink, slightly uneven.
    void printLegends (Canvas& c, const std::function<void (juce::Graphics&)>& draw)
    {
        const auto mask = drawMask (c.area(), draw);
        const auto ink = Rgba::opaque (kLegendInk.getFloatRed(), kLegendInk.getFloatGreen(), kLegendInk.getFloatBlue());

        paintMask (c, mask, [&] (int gx, int gy)
        {
            const auto lightK = 1.02f - 0.08f * (float) gx / (float) layout::kArtworkWidth - 0.1f * (float) gy / (float) layout::kArtworkHeight;
            const auto k = (0.86f + 0.12f * hash01 (gx, gy, 21u) + 0.06f * (fbm ((float) gx * 0.3f, (float) gy * 0.3f, 22u, 2) - 0.5f)) * lightK;
            return Rgba { ink.r * k, ink.g * k, ink.b * k, 0.94f };
        });
    }

    void tick (juce::Graphics& g, juce::Point<float> centre, float angle, float r0, float r1, float width)
    {
        g.drawLine ({ polar (centre, r0, angle), polar (centre, r1, angle) }, width);
    }

    void text (juce::Graphics& g, const juce::String& s, juce::Point<float> centre, float height, float tracking = 0.0f)
    {
        drawCentredText (g, s, centre, height, tracking);
    }

    /** A figure with a typographic minus sign. */
    juce::String figure (int value)
    {
        const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
        return value < 0 ? minus + juce::String (-value) : juce::String (value);
    }

    juce::String minusSign() { return figure (-1).dropLastCharacters (1); }

    /** Text whose right (or left) end sits at x. */
    void textAligned (juce::Graphics& g, const juce::String& s, float x, float y, float height, bool rightAligned, float tracking)
    {
        auto path = textPath (s, { 0.0f, y }, height, tracking);
        const auto b = path.getBounds();
        path.applyTransform (juce::AffineTransform::translation (rightAligned ? x - b.getRight() : x - b.getX(), 0.0f));
        g.fillPath (path);
    }

    void drawAllLegends (juce::Graphics& g)
    {
        using namespace layout;

        // Input gain dials: a tick at every step, figures in dB at every other.
        for (int knob = 0; knob < 2; ++knob)
        {
            const auto centre = toJuce (kKnobs[(size_t) knob].centre());

            for (int step = 0; step <= 20; ++step)
            {
                const auto a = inputDetent (step);
                const bool major = step % 2 == 0;
                tick (g, centre, a, 174.0f, major ? 200.0f : 190.0f, major ? 5.0f : 3.5f);

                if (major)
                    text (g, figure (step - 20), polar (centre, 226.0f, a), 27.0f);
            }

            text (g, "INPUT GAIN", centre + juce::Point<float> (0.0f, 238.0f), 30.0f, 3.0f);
            text (g, "dB", centre + juce::Point<float> (0.0f, 196.0f), 22.0f, 1.0f);
        }

        // Threshold dials: 0 to 10 with half steps.
        for (int knob = 2; knob < 4; ++knob)
        {
            const auto centre = toJuce (kKnobs[(size_t) knob].centre());

            for (int i = 0; i <= 20; ++i)
            {
                const auto a = kThresholdStart + (kThresholdEnd - kThresholdStart) * (float) i / 20.0f;
                const bool major = i % 2 == 0;
                tick (g, centre, a, 174.0f, major ? 200.0f : 188.0f, major ? 5.0f : 3.5f);

                if (major)
                    text (g, juce::String (i / 2), polar (centre, 226.0f, a), 30.0f);
            }

            text (g, "THRESHOLD", centre + juce::Point<float> (0.0f, 238.0f), 30.0f, 3.0f);
        }

        auto switchLegend = [&g] (const SwitchGeometry& s, const float* detents, int count, const char* const* labels,
                                  float labelRadius, float height)
        {
            const auto centre = toJuce (s.centre());
            const auto reach = s.pointerReach();

            for (int i = 0; i < count; ++i)
            {
                tick (g, centre, detents[i], reach + 2.0f, reach + 16.0f, 4.5f);

                if (labels != nullptr)
                    text (g, labels[i], polar (centre, labelRadius, detents[i]), height, 1.5f);
            }
        };

        const char* const metering[] { "IN", "ZERO", "OUT" };
        const char* const timeConstants[] { "1", "2", "3", "4", "5", "6" };
        const char* const power[] { "OFF", "ON" };

        for (int m = 0; m < 2; ++m)
        {
            const auto& s = kSwitches[(size_t) m];
            switchLegend (s, kMeteringDetents.data(), 3, metering, s.pointerReach() + 46.0f, 31.0f);
            text (g, "METER", { s.centre().x, s.centre().y + s.bodyRadius() + 54.0f }, 30.0f, 3.5f);
        }

        for (int t = 2; t < 4; ++t)
        {
            const auto& s = kSwitches[(size_t) t];
            switchLegend (s, tc1_labels.data(), 6, timeConstants, s.pointerReach() + 38.0f, 33.0f);
            text (g, "TIME CONSTANT", { s.centre().x, s.centre().y + s.bodyRadius() + 52.0f }, 28.0f, 3.0f);
        }

        {
            const auto& s = kSwitches[4];
            switchLegend (s, kAgcDetents.data(), 2, nullptr, 0.0f, 0.0f);
            const auto y = s.centre().y - s.pointerReach() - 38.0f;
            textAligned (g, "LEFT-RIGHT", s.centre().x - 12.0f, y, 27.0f, true, 1.5f);
            textAligned (g, "LAT-VERT", s.centre().x + 12.0f, y, 27.0f, false, 1.5f);
            text (g, "AGC", { s.centre().x, s.centre().y + s.bodyRadius() + 50.0f }, 30.0f, 3.5f);
        }

        {
            const auto& s = kSwitches[5];
            switchLegend (s, kPowerDetents.data(), 2, power, s.pointerReach() + 42.0f, 30.0f);
            text (g, "POWER", { s.centre().x, s.centre().y - s.pointerReach() - 95.0f }, 30.0f, 4.0f);
        }

        // Front trims: what they set, with the direction of increase.
        for (int t = 0; t < 4; ++t)
        {
            const auto& trim = kTrims[(size_t) t];
            text (g, t % 2 == 0 ? "ZERO" : "BALANCE", { trim.x, trim.y - 102.0f }, 27.0f, 3.0f);
            text (g, minusSign(), { trim.x - 94.0f, trim.y }, 30.0f);
            text (g, "+", { trim.x + 94.0f, trim.y }, 30.0f);
        }

        // Channel headings over each row.
        const char* const channels[] { "LEFT-LAT", "RIGHT-VERT" };

        for (int row = 0; row < 2; ++row)
        {
            const auto y = row == 0 ? 205.0f : 957.0f;
            const auto mid = 2314.0f;
            auto label = textPath (channels[row], { mid, y }, 30.0f, 6.0f);
            const auto b = label.getBounds();
            g.fillPath (label);
            g.fillRect (juce::Rectangle<float> (1330.0f, y - 1.5f, b.getX() - 30.0f - 1330.0f, 3.0f));
            g.fillRect (juce::Rectangle<float> (b.getRight() + 30.0f, y - 1.5f, (row == 0 ? 3330.0f : 2900.0f) - b.getRight() - 30.0f, 3.0f));
        }

        // Maker's block at the lower left.
        text (g, "ORVANE", { 480.0f, 1150.0f }, 84.0f, 12.0f);
        text (g, "9170", { 480.0f, 1250.0f }, 64.0f, 10.0f);
        g.fillRect (juce::Rectangle<float> (300.0f, 1312.0f, 360.0f, 3.0f));
        text (g, "VARIABLE-MU", { 480.0f, 1360.0f }, 30.0f, 5.0f);
        text (g, "TUBE LIMITER", { 480.0f, 1405.0f }, 30.0f, 5.0f);
        text (g, "QUELLMOOR", { 480.0f, 1490.0f }, 22.0f, 7.0f);
    }

    //==========================================================================
    // Years of use: paint polished a little where fingers reach for the knobs, a few faint
    // scuffs. Placed by a fixed sequence so every render is the same.
    void addWear (Canvas& c)
    {
        Lcg rng (4711);
        const auto rubs = drawMask (c.area(), [&rng] (juce::Graphics& g)
        {
            for (const auto& knob : layout::kKnobs)
            {
                const auto centre = knob.centre();
                for (int i = 0; i < 14; ++i)
                {
                    const auto a = -160.0f + 140.0f * rng.next();
                    const auto r = 158.0f + 12.0f * rng.next();
                    juce::Path arc;
                    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, degToRad (a + 90.0f), degToRad (a + 90.0f + 10.0f + 25.0f * rng.next()), true);
                    g.setOpacity (0.3f + 0.5f * rng.next());
                    g.strokePath (arc, juce::PathStrokeType (1.0f + 1.5f * rng.next()));
                }
            }

            for (int i = 0; i < 60; ++i)
            {
                const auto x = 150.0f + 3500.0f * rng.next(), y = 40.0f + 2500.0f * rng.next();
                const auto len = 8.0f + 40.0f * rng.next();
                const auto ang = kPi * 2.0f * rng.next();
                g.setOpacity (0.2f + 0.5f * rng.next());
                g.drawLine (x, y, x + len * std::cos (ang), y + len * std::sin (ang), 0.8f + 0.8f * rng.next());
            }
        });
        auto soft = rubs;
        blur (soft, 2.0f);
        darken (c, soft, -0.07f);
    }

    //==========================================================================
    // Rack ears: slotted holes with large pan-head screws.
    void drawRackScrews (Canvas& c)
    {
        const float xs[] { 74.0f, 3721.0f };
        const float ys[] { 200.0f, 1295.0f, 2390.0f };

        for (auto x : xs)
        {
            for (auto y : ys)
            {
                const auto slot = juce::Rectangle<float> (78.0f, 44.0f).withCentre ({ x, y });
                shadeArea (c, slot.expanded (4.0f).getSmallestIntegerContainer(), 3, [slot] (float px, float py)
                {
                    const auto d = roundRectDistance (px, py, slot, 22.0f);
                    if (d > 1.5f)
                        return Rgba {};
                    const auto cover = clamp01 (0.5f - d / 1.5f);
                    const auto depth = 0.02f + 0.05f * smooth (slot.getY(), slot.getBottom(), py);
                    const auto lip = smooth (-3.0f, 0.0f, d) * (py > slot.getCentreY() ? 0.16f : 0.0f);
                    return Rgba::straight (depth + lip, depth + lip * 0.95f, depth + lip * 0.9f, cover);
                });

                const auto centre = juce::Point<float> (x < 1000.0f ? x + 4.0f : x - 4.0f, y);
                shadowDisc (c, centre, 31.0f, 6.0f, 3, 5, 0.55f);
                shadeArea (c, juce::Rectangle<float> (70.0f, 70.0f).withCentre (centre).getSmallestIntegerContainer(), 3,
                           [centre, x, y] (float px, float py)
                           {
                               return shadeScrew (px - centre.x, py - centre.y, 31.0f, 30.0f + x * 0.37f + y * 0.11f, Metal::nickel);
                           });
            }
        }
    }

    //==========================================================================
    // The VU meters' black cases with their windows.
    void drawMeterCaseShadow (Canvas& c, int meter)
    {
        const auto box = meterCase (meter);
        castShadow (c, box.getSmallestIntegerContainer(),
                    [box] (juce::Graphics& g) { g.fillRoundedRectangle (box, 34.0f); }, 22.0f, 12, 18, 0.55f);
        castShadow (c, box.getSmallestIntegerContainer(),
                    [box] (juce::Graphics& g) { g.fillRoundedRectangle (box, 34.0f); }, 5.0f, 2, 4, 0.4f);
    }

    void drawMeterCase (Canvas& c, int meter)
    {
        const auto box = meterCase (meter);
        const auto window = toJuce (layout::kMeterWindow[(size_t) meter]);

        auto heightNormal = [box, window] (float x, float y)
        {
            auto slopeAt = [box, window] (float px, float py)
            {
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

            if (d > 1.0f || dw < -1.0f)
                return Rgba {};

            const auto cover = clamp01 (0.5f - d) * clamp01 (0.5f + dw);
            const auto n = heightNormal (x, y);
            const auto grain = 1.0f + 0.04f * (hash01 ((int) (x * 2.0f), (int) (y * 2.0f), 31u) - 0.5f);
            const auto base = 0.045f * (0.35f + 0.65f * Shading::diffuse (n)) * grain;
            const auto gloss = (Shading::environment (n) - 0.12f) * 0.09f + Shading::specular (n, 70.0f) * 0.32f;
            // A broad sheen down the upper part of the case front, as a soft box reflects.
            const auto sheen = 0.025f * smooth (box.getBottom(), box.getY(), y) * smooth (box.getRight(), box.getX(), x);
            const auto v = base + gloss + sheen;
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
                       if (r > headR + 10.0f)
                           return Rgba {};
                       const auto cover = clamp01 (headR + 9.5f - r);
                       // A recess: dark gap, then a lip lit on the far side.
                       const auto ny = (y - z.y) / std::max (r, 1.0f);
                       const auto v = r < headR + 3.0f ? 0.01f : 0.03f + 0.05f * clamp01 (ny);
                       return Rgba::straight (v, v, v, cover);
                   });
    }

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

    void drawChassisInterior (Canvas& c, bool lit)
    {
        const auto opening = kChassisOpening;
        const auto list = tubes();

        // Back wall and deck.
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

        // Tube sockets on the deck.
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

        // The tubes themselves.
        for (const auto& tube : list)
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

        // The brass trim plate at the right, with its shadow on the back wall.
        const auto plate = kBrassPlate;
        castShadow (c, plate.getSmallestIntegerContainer(),
                    [plate] (juce::Graphics& g) { g.fillRoundedRectangle (plate, 16.0f); }, 18.0f, 14, 18, 0.6f);

        const auto firstTubeX = list.back().x;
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
                k += 0.55f * std::exp (-(x - firstTubeX) / 500.0f) * std::exp (-std::pow ((y - 2200.0f) / 400.0f, 2.0f));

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
            text (g, "B+ VOLT ADJ", { bplus.x, 2145.0f }, 30.0f, 3.0f);
            text (g, "D.C. THRESHOLD", { (dcL.x + dcR.x) * 0.5f, 2090.0f }, 30.0f, 3.0f);
            text (g, "LEFT-LAT", { dcL.x, 2145.0f }, 26.0f, 2.5f);
            text (g, "RIGHT-VERT", { dcR.x, 2145.0f }, 26.0f, 2.5f);
            g.fillRect (juce::Rectangle<float> (dcL.x - 60.0f, 2112.0f, dcR.x - dcL.x + 120.0f, 2.5f));

            for (int i = 6; i < 9; ++i)
            {
                text (g, minusSign(), { kTrims[(size_t) i].x - 66.0f, kTrims[(size_t) i].y + 4.0f }, 30.0f);
                text (g, "+", { kTrims[(size_t) i].x + 66.0f, kTrims[(size_t) i].y + 4.0f }, 30.0f);
            }

            text (g, "ADJUST WITH INSULATED TOOL ONLY", { plate.getCentreX(), 2355.0f }, 19.0f, 3.0f);
            text (g, "CALIBRATION", { plate.getCentreX(), 1870.0f }, 34.0f, 8.0f);
            g.fillRect (juce::Rectangle<float> (plate.getCentreX() - 150.0f, 1905.0f, 300.0f, 2.0f));
            text (g, "SERIAL No. 0417", { plate.getCentreX(), 1940.0f }, 20.0f, 4.0f);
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

        // The panel's thickness shades the top of the opening.
        auto lipShadow = drawMask (opening.getSmallestIntegerContainer(), [opening] (juce::Graphics& g)
        {
            g.fillRect (opening.withHeight (40.0f).translated (0.0f, -20.0f));
            g.fillRect (opening.withWidth (30.0f).translated (-15.0f, 0.0f));
        });
        blur (lipShadow, 30.0f);
        darken (c, lipShadow, 0.75f);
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

    //==========================================================================
    void drawLampBezel (Canvas& c)
    {
        const auto p = toJuce (layout::kLampCentre);
        const auto R = layout::kJewelRadius;
        shadowDisc (c, p, R + 20.0f, 8.0f, 4, 7, 0.6f);

        shadeArea (c, juce::Rectangle<float> (R * 2.0f + 50.0f, R * 2.0f + 50.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                   [p, R] (float x, float y)
                   {
                       const auto dx = x - p.x, dy = y - p.y;
                       const auto r = std::hypot (dx, dy);
                       const auto outer = R + 20.0f;

                       if (r > outer + 1.0f)
                           return Rgba {};

                       if (r < R)
                           return shadeJewel (dx, dy, R, false);

                       // A domed chrome ring with fine knurling on its outer face.
                       const auto t = (r - R) / 20.0f;
                       const auto slope = (t - 0.45f) * 2.4f;
                       auto n = Vec3 (dx / r * slope, dy / r * slope, 1.0f).normalised();
                       const auto knurl = t > 0.7f ? 0.85f + 0.15f * std::sin (std::atan2 (dy, dx) * 60.0f) : 1.0f;
                       const auto v = (0.06f + 0.8f * Shading::environment (n) + 0.6f * Shading::specular (n, 50.0f)) * knurl * 0.8f;
                       return Rgba::opaque (v, v, v * 1.02f) * clamp01 (outer + 0.5f - r);
                   });
    }

    void drawTrimEscutcheons (Canvas& c)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto p = toJuce (layout::kTrims[(size_t) i].centre());
            const auto headR = layout::kTrims[(size_t) i].headRadius();
            const auto outer = headR + 18.0f;
            shadowDisc (c, p, outer, 6.0f, 3, 5, 0.55f);

            shadeArea (c, juce::Rectangle<float> (outer * 2.0f + 6.0f, outer * 2.0f + 6.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                       [p, headR, outer] (float x, float y)
                       {
                           const auto dx = x - p.x, dy = y - p.y;
                           const auto r = std::hypot (dx, dy);
                           if (r > outer + 1.0f)
                               return Rgba {};
                           if (r < headR + 3.0f)
                               return Rgba::opaque (0.01f, 0.01f, 0.01f);
                           const auto t = (r - headR - 3.0f) / (outer - headR - 3.0f);
                           const auto slope = (t - 0.35f) * 2.2f;
                           const auto n = Vec3 (dx / r * slope, dy / r * slope, 1.0f).normalised();
                           const auto v = (0.05f + 0.75f * Shading::environment (n) + 0.5f * Shading::specular (n, 45.0f)) * 0.78f;
                           return Rgba::opaque (v, v * 0.99f, v * 0.97f) * clamp01 (outer + 0.5f - r);
                       });
        }
    }

    void drawControlShadows (Canvas& c)
    {
        // Broad soft shadows under the knobs and pointer knobs; the parts bring their own
        // contact shadows.
        for (const auto& knob : layout::kKnobs)
            shadowDisc (c, toJuce (knob.centre()), 150.0f, 26.0f, 12, 18, 0.42f);

        for (const auto& s : layout::kSwitches)
            shadowDisc (c, toJuce (s.centre()), s.bodyRadius(), 16.0f, 7, 11, 0.35f);
    }
}

//==============================================================================
Rgba shadeScrew (float dx, float dy, float radius, float slotAngle, Metal metal)
{
    const auto r = std::hypot (dx, dy);

    if (r > radius + 0.5f)
        return {};

    const auto cover = clamp01 (radius + 0.5f - r);
    const auto t = r / radius;

    // A cheese head: nearly flat top, rounded edge.
    const auto slope = t < 0.7f ? 0.22f * t / 0.7f : 0.22f + std::pow ((t - 0.7f) / 0.3f, 2.0f) * 2.6f;
    const auto ux = r > 0.0f ? dx / r : 0.0f, uy = r > 0.0f ? dy / r : 0.0f;
    auto n = Vec3 (ux * slope, uy * slope, 1.0f).normalised();

    // The slot, across the whole head.
    const auto a = degToRad (slotAngle);
    const auto ca = std::cos (a), sa = std::sin (a);
    const auto across = -dx * sa + dy * ca;   // distance from the slot's centre line
    const auto slotHalf = radius * 0.13f;
    float occlusion = 1.0f;

    if (std::abs (across) < slotHalf && t < 0.985f)
    {
        const auto w = across / slotHalf;
        const auto wallTilt = w * 1.6f;
        // Walls face the slot's centre; the floor is in shadow.
        n = Vec3 (wallTilt * sa, -wallTilt * ca, 1.0f).normalised();
        occlusion = metal == Metal::blackPlastic ? 0.1f + 0.15f * std::abs (w) : 0.28f + 0.2f * std::abs (w);
    }
    else
    {
        const auto edgeDist = std::abs (across) - slotHalf;
        if (edgeDist < radius * 0.05f)
            occlusion = 0.75f + 0.25f * edgeDist / (radius * 0.05f);
    }

    float br, bg, bb, envK, specK, power;

    switch (metal)
    {
        case Metal::brass:         br = 0.86f; bg = 0.66f; bb = 0.34f; envK = 0.85f; specK = 0.55f; power = 35.0f; break;
        case Metal::blackPlastic:  br = 0.09f; bg = 0.085f; bb = 0.08f; envK = 0.6f; specK = 0.35f; power = 50.0f; break;
        case Metal::nickel:
        default:                   br = 0.80f; bg = 0.80f; bb = 0.79f; envK = 0.85f; specK = 0.6f; power = 40.0f; break;
    }

    // Fine turning marks on the head.
    const auto rings = metal == Metal::blackPlastic ? 1.0f : 0.94f + 0.06f * std::sin (r * 2.3f);
    const auto env = Shading::environment (n);
    const auto diff = Shading::diffuse (n);
    const auto base = (0.18f + envK * env + 0.25f * diff) * rings * occlusion;
    const auto spec = specK * Shading::specular (n, power) * occlusion;
    return Rgba::opaque (br * base + spec, bg * base + spec, bb * base + spec * 0.95f) * cover;
}

Rgba shadeJewel (float dx, float dy, float radius, bool lit)
{
    const auto r = std::hypot (dx, dy);

    if (r > radius + 0.5f)
        return {};

    const auto cover = clamp01 (radius + 0.5f - r);
    const auto t = r / radius;

    // Facets: a flat table in the middle, two rings of twelve facets around it.
    const auto angle = std::atan2 (dy, dx);
    const auto sector = std::floor ((angle + kPi) / (2.0f * kPi) * 12.0f);
    const auto facetAngle = (sector + 0.5f) / 12.0f * 2.0f * kPi - kPi;
    const auto ring = t < 0.38f ? 0 : (t < 0.72f ? 1 : 2);
    const auto tilt = ring == 0 ? 0.0f : (ring == 1 ? 0.45f : 0.95f);
    const auto twist = ring == 2 ? kPi / 12.0f : 0.0f;
    const auto n = Vec3 (std::cos (facetAngle + twist) * tilt, std::sin (facetAngle + twist) * tilt, 1.0f).normalised();
    const auto facetKey = (float) (hash ((int) sector, ring, 61u) >> 24) / 255.0f;

    float red, green, blue;

    if (lit)
    {
        const auto core = std::exp (-t * t * 2.2f);
        const auto k = 0.65f + 0.35f * facetKey + 0.3f * core;
        red = std::min (1.0f, 1.0f * k + 0.15f * core);
        green = 0.30f * k + 0.45f * core * core;
        blue = 0.08f * k + 0.22f * core * core * core;
        const auto spec = 0.35f * Shading::specular (n, 40.0f);
        red += spec; green += spec; blue += spec;
    }
    else
    {
        const auto k = 0.5f + 0.5f * facetKey;
        red = 0.2f * k + 0.05f * Shading::environment (n);
        green = 0.025f * k;
        blue = 0.02f * k;
        const auto spec = 0.9f * Shading::specular (n, 60.0f) + 0.08f * Shading::environment (n) * (ring > 0 ? 1.0f : 0.3f);
        red += spec; green += spec * 0.85f; blue += spec * 0.85f;
    }

    // Facet edges read as faint dark lines.
    const auto ringEdge = std::min (std::abs (t - 0.38f), std::abs (t - 0.72f));
    const auto line = (ringEdge < 0.015f) ? 0.75f : 1.0f;
    return Rgba::opaque (red * line, green * line, blue * line) * cover;
}

//==============================================================================
void renderMeterFace (Canvas& c, int meter, bool lit)
{
    const auto window = toJuce (layout::kMeterWindow[(size_t) meter]);
    const auto pivot = toJuce (layout::kMeterPivot[(size_t) meter]);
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
            const auto k = (0.78f + 0.22f * std::exp (-dl / 260.0f) + 0.22f * std::exp (-dr / 260.0f)) * fibre;
            return Rgba::opaque (std::min (1.0f, 1.0f * k), 0.83f * k, 0.55f * k);
        }

        const auto k = (0.62f + 0.1f * smooth (window.getBottom(), window.getY(), y)) * fibre;
        return Rgba::opaque (0.86f * k, 0.81f * k, 0.68f * k);
    });

    const auto inkK = lit ? 1.0f : 0.85f;
    const auto black = juce::Colour::fromFloatRGBA (0.09f * inkK, 0.08f * inkK, 0.07f * inkK, 0.95f);
    const auto red = lit ? juce::Colour::fromFloatRGBA (0.86f, 0.16f, 0.07f, 0.95f) : juce::Colour::fromFloatRGBA (0.6f, 0.1f, 0.06f, 0.95f);

    constexpr float arcR = 290.0f;
    const auto zeroAngle = layout::vuScaleAngle (0.0f);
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
        g.strokePath (arcPath (arcR, startAngle, zeroAngle), juce::PathStrokeType (3.0f));
        g.strokePath (arcPath (arcR - 18.0f, startAngle, endAngle), juce::PathStrokeType (1.6f));

        // Main scale: the meter's breakpoints, figures without sign.
        for (size_t i = 0; i < layout::vu_tick_db.size(); ++i)
        {
            if (layout::vu_tick_db[i] > 0.0f)
                continue;
            const auto a = layout::vu_tick_ang[i];
            tick (g, pivot, a, arcR - 1.5f, arcR + 30.0f, 3.5f);
            text (g, juce::String ((int) std::abs (layout::vu_tick_db[i])), polar (pivot, arcR + 56.0f, a), 31.0f);
        }

        // Half-way ticks.
        for (auto db : { -15.0f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f })
            tick (g, pivot, layout::vuScaleAngle (db), arcR - 1.5f, arcR + 17.0f, 2.5f);

        // Percent scale inside the arc.
        for (int pc = 10; pc <= 100; pc += 10)
        {
            const auto a = layout::vuScaleAngle (20.0f * std::log10 ((float) pc / 100.0f));
            tick (g, pivot, a, arcR - 18.0f, arcR - 6.0f, 2.0f);

            if (pc % 20 == 0)
                text (g, juce::String (pc), polar (pivot, arcR - 38.0f, a), 18.0f);
        }

        text (g, "VU", { pivot.x, window.getBottom() - 92.0f }, 62.0f, 4.0f);
        text (g, "ORVANE", { pivot.x, window.getBottom() - 40.0f }, 15.0f, 4.0f);
    });

    const auto redMask = drawMask (area, [&] (juce::Graphics& g)
    {
        // The red zone above 0 dB: a band over the arc and red figures.
        juce::Path band;
        band.addCentredArc (pivot.x, pivot.y, arcR + 6.0f, arcR + 6.0f, 0.0f, degToRad (zeroAngle + 90.0f), degToRad (endAngle + 90.0f), true);
        g.strokePath (band, juce::PathStrokeType (13.0f));
        g.strokePath (arcPath (arcR, zeroAngle, endAngle), juce::PathStrokeType (3.0f));

        for (size_t i = 7; i < layout::vu_tick_db.size(); ++i)
        {
            const auto a = layout::vu_tick_ang[i];
            tick (g, pivot, a, arcR - 1.5f, arcR + 30.0f, 3.5f);

            if (i > 7)
                text (g, juce::String ((int) layout::vu_tick_db[i]), polar (pivot, arcR + 56.0f, a), 31.0f);
        }

    });

    // The 0 dB figure and tick are black; re-stamp them over the red band start.
    paintMask (c, redMask, red);
    paintMask (c, blackMask, black);

    if (lit)
    {
        // Backlight scatters a little through the paper around the print.
        auto halo = blackMask;
        blur (halo, 3.0f);
        darken (c, halo, -0.03f);
    }
}

//==============================================================================
void renderPanel (Canvas& c, PanelLights lights)
{
    paintSteel (c);
    addWear (c);
    printLegends (c, drawAllLegends);
    drawRackScrews (c);
    drawControlShadows (c);
    drawTrimEscutcheons (c);

    for (int m = 0; m < 2; ++m)
    {
        drawMeterCaseShadow (c, m);
        renderMeterFace (c, m, lights.meters);
        drawMeterCase (c, m);
    }

    drawLampBezel (c);

    if (c.area().intersects (kChassisOpening.expanded (30.0f).getSmallestIntegerContainer()))
        drawChassisOpening (c, lights.chassis);
}

} // namespace art
