// The painted front panel: steel, wear, rack screws, the pilot lamp's bezel, the trims'
// escutcheons and the shadows under the controls, with the legends, meters and chassis
// opening from their own files. Also the shared screw and jewel shading.

#include "ArtPanelParts.h"

namespace art
{

namespace panel
{
// Draws the shape into a mask over the area grown on every side by twice the blur radius plus 4
// px, blurs the mask, then darkens the canvas through the mask moved by (dx, dy). For example, a
// radius of 6 grows the area by (int) 12 + 4 = 16 px on each side.
void castShadow (Canvas& c, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& shape,
                 float radius, int dx, int dy, float opacity)
{
    // The margin gives the blurred fringe room to spread past the shape, so it does not end in a
    // hard edge at the mask's border.
    auto mask = drawMask (area.expanded ((int) (radius * 2.0f) + 4), shape);
    blur (mask, radius);
    // The shift comes after the blur, so the offset moves the shadow that has already been
    // softened.
    darken (c, shifted (mask, dx, dy), opacity);
}

// The area is the smallest integer rectangle around a disc of the given radius. For example,
// radius 31 at (78, 200) covers x 47..109 and y 169..231.
void shadowDisc (Canvas& c, juce::Point<float> centre, float radius, float blurRadius, int dx, int dy, float opacity)
{
    const auto r = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    // The lambda holds its own copy of the rectangle, so castShadow can call it after this
    // function's locals are gone.
    castShadow (c, r.getSmallestIntegerContainer(), [r] (juce::Graphics& g) { g.fillEllipse (r); }, blurRadius, dx, dy, opacity);
}
}

using namespace panel;

namespace
{
    //==========================================================================
    // The steel panel's paint: a warm dark grey under a soft light from the upper left.
    void paintSteel (Canvas& c)
    {
        // Each row writes only the pixels of its own row, so the rows can run in parallel without
        // sharing state.
        parallelRows (c.h, [&] (int row)
        {
            // Coordinates are in artwork pixels, offset by the canvas origin. A canvas that covers
            // only part of the panel therefore gets the same pixels as the full panel at those
            // positions.
            const int gy = c.oy + row;

            for (int gx = c.ox; gx < c.ox + c.w; ++gx)
            {
                const auto x = (float) gx, y = (float) gy;
                // A linear falloff from 1.07 at the top left to 1.07 - 0.09 - 0.13 = 0.85 at the
                // bottom right. A broad hump of up to +0.05 is centred on (900, 300) and falls to
                // e^-1 of its height about 1342 px away (the square root of 1.8e6).
                const auto light = 1.07f - 0.09f * x / (float) layout::kArtworkWidth - 0.13f * y / (float) layout::kArtworkHeight
                                   + 0.05f * std::exp (-((x - 900.0f) * (x - 900.0f) + (y - 300.0f) * (y - 300.0f)) / 1.8e6f);
                // Three textures, each centred on zero: fine peel at 0.22 per px, a coarse mottle
                // at 0.004 per px, and per-pixel grain from a hash. Each uses a different seed.
                const auto peel = fbm (x * 0.22f, y * 0.22f, 11u, 3) - 0.5f;
                const auto mottle = fbm (x * 0.004f, y * 0.004f, 12u, 3) - 0.5f;
                const auto grain = hash01 (gx, gy, 13u) - 0.5f;
                // The textures scale the light by small weights, so they vary the brightness
                // without moving its overall falloff.
                const auto k = light * (1.0f + 0.07f * peel + 0.06f * mottle + 0.035f * grain);

                // The panel's rolled edges catch the light on top and left.
                const auto edge = smooth (8.0f, 0.0f, x) * 0.18f + smooth (8.0f, 0.0f, y) * 0.22f
                                  - smooth ((float) layout::kArtworkWidth - 8.0f, (float) layout::kArtworkWidth, x) * 0.25f - smooth ((float) layout::kArtworkHeight - 8.0f, (float) layout::kArtworkHeight, y) * 0.3f;
                // The right and bottom terms are subtracted with larger weights (0.25 and 0.3)
                // than the lit top and left edges get (0.18 and 0.22).
                const auto b = k * (1.0f + edge);
                // Fixed channel ratios keep the warm grey hue: b scales only the brightness. For
                // example, b = 1 gives (0.205, 0.193, 0.176).
                c.at (gx, gy) = Rgba::opaque (0.205f * b, 0.193f * b, 0.176f * b);
            }
        });
    }

    //==========================================================================
    // Years of use: paint polished a little where fingers reach for the knobs, a few faint
    // scuffs. Placed by a fixed sequence so every render is the same.
    void addWear (Canvas& c)
    {
        // A fixed seed gives the same sequence on every render. Every mark takes its values from
        // that sequence in call order, so adding or reordering a call moves all the marks after
        // it.
        Lcg rng (4711);
        const auto rubs = drawMask (c.area(), [&rng] (juce::Graphics& g)
        {
            for (const auto& knob : layout::kKnobs)
            {
                const auto centre = knob.centre();
                // Fourteen rubs per knob, on radii 158 to 170 px around its centre.
                for (int i = 0; i < 14; ++i)
                {
                    // With the 90-degree offset, each arc starts between 70 degrees left and 70
                    // degrees right of twelve o'clock, in JUCE's clockwise-from-top arc angles.
                    // Each runs on for 10 to 35 degrees.
                    const auto a = -160.0f + 140.0f * rng.next();
                    const auto r = 158.0f + 12.0f * rng.next();
                    juce::Path arc;
                    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, degToRad (a + 90.0f), degToRad (a + 90.0f + 10.0f + 25.0f * rng.next()), true);
                    g.setOpacity (0.3f + 0.5f * rng.next());
                    g.strokePath (arc, juce::PathStrokeType (1.0f + 1.5f * rng.next()));
                }
            }

            // Sixty scuffs, placed anywhere in x 150..3650 and y 40..2540, each 8 to 48 px long
            // and pointing in any direction.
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
        // The blur is applied to a copy, and only that softened copy reaches the panel.
        blur (soft, 2.0f);
        darken (c, soft, -0.07f);
    }

    //==========================================================================
    // Rack ears: slotted holes with large pan-head screws.
    void drawRackScrews (Canvas& c)
    {
        // Two columns near the left and right edges times three rows: six screws.
        const float xs[] { 74.0f, 3721.0f };
        const float ys[] { 200.0f, 1295.0f, 2390.0f };

        for (auto x : xs)
        {
            for (auto y : ys)
            {
                // The corner of 22 px is half the slot's 44 px height, so both ends of the slot
                // are fully rounded.
                const auto slot = juce::Rectangle<float> (78.0f, 44.0f).withCentre ({ x, y });
                // The 4 px margin holds the anti-aliased fringe, which reaches 1.5 px past the
                // outline.
                shadeArea (c, slot.expanded (4.0f).getSmallestIntegerContainer(), 3, [slot] (float px, float py)
                {
                    const auto d = roundRectDistance (px, py, slot, 22.0f);
                    if (d > 1.5f)
                        return Rgba {};
                    // Coverage fades across 1.5 px centred on the outline: d = -0.75 gives 1, d =
                    // 0 gives 0.5 and d = 0.75 gives 0.
                    const auto cover = clamp01 (0.5f - d / 1.5f);
                    // The hole's floor runs from 0.02 at its top to 0.07 at its bottom.
                    const auto depth = 0.02f + 0.05f * smooth (slot.getY(), slot.getBottom(), py);
                    // Only the lower half gets the bright lip, which rises over the last 3 px
                    // inside the edge.
                    const auto lip = smooth (-3.0f, 0.0f, d) * (py > slot.getCentreY() ? 0.16f : 0.0f);
                    return Rgba::straight (depth + lip, depth + lip * 0.95f, depth + lip * 0.9f, cover);
                });

                // Each screw sits 4 px toward the panel's middle from its slot's centre. The test
                // x < 1000 only tells the left column from the right.
                const auto centre = juce::Point<float> (x < 1000.0f ? x + 4.0f : x - 4.0f, y);
                shadowDisc (c, centre, 31.0f, 6.0f, 3, 5, 0.55f);
                shadeArea (c, juce::Rectangle<float> (70.0f, 70.0f).withCentre (centre).getSmallestIntegerContainer(), 3,
                           [centre, x, y] (float px, float py)
                           {
                               // The slot angle follows from the position, so each screw is turned
                               // differently but the same on every render. For example, (74, 200)
                               // gives 30 + 27.38 + 22 = 79.38 degrees.
                               return shadeScrew (px - centre.x, py - centre.y, 31.0f, 30.0f + x * 0.37f + y * 0.11f, Metal::nickel);
                           });
            }
        }
    }

    //==========================================================================
    void drawLampBezel (Canvas& c)
    {
        const auto p = toJuce (layout::kLampCentre);
        const auto R = layout::kJewelRadius;
        // The shadow covers the whole ring, whose outer radius is R + 20.
        shadowDisc (c, p, R + 20.0f, 8.0f, 4, 7, 0.6f);

        // The box reaches 25 px past the jewel, which is enough for the 20 px ring plus its 1 px
        // fringe.
        shadeArea (c, juce::Rectangle<float> (R * 2.0f + 50.0f, R * 2.0f + 50.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                   [p, R] (float x, float y)
                   {
                       const auto dx = x - p.x, dy = y - p.y;
                       const auto r = std::hypot (dx, dy);
                       const auto outer = R + 20.0f;

                       if (r > outer + 1.0f)
                           return Rgba {};

                       // Inside the ring the panel always shows the jewel dark.
                       if (r < R)
                           return shadeJewel (dx, dy, R, false);

                       // A domed chrome ring with fine knurling on its outer face.
                       const auto t = (r - R) / 20.0f;
                       // The slope runs from -1.08 at the inner edge through zero at t = 0.45 to
                       // +1.32 at the outer edge. The dome's crest therefore sits 45 % of the way
                       // out, and the inner part of the ring faces the jewel.
                       const auto slope = (t - 0.45f) * 2.4f;
                       auto n = Vec3 (dx / r * slope, dy / r * slope, 1.0f).normalised();
                       // Knurling covers the outer 30 % of the ring: 60 cycles per turn, scaling
                       // the brightness between 0.7 and 1.0.
                       const auto knurl = t > 0.7f ? 0.85f + 0.15f * std::sin (std::atan2 (dy, dx) * 60.0f) : 1.0f;
                       const auto v = (0.06f + 0.8f * Shading::environment (n) + 0.6f * Shading::specular (n, 50.0f)) * knurl * 0.8f;
                       // The ring's coverage falls to zero half a pixel past the outer radius.
                       return Rgba::opaque (v, v, v * 1.02f) * clamp01 (outer + 0.5f - r);
                   });
    }

    void drawTrimEscutcheons (Canvas& c)
    {
        // One escutcheon for each of the four trims.
        for (int i = 0; i < 4; ++i)
        {
            const auto p = toJuce (layout::kTrims[(size_t) i].centre());
            const auto headR = layout::kTrims[(size_t) i].headRadius();
            // The ring is 18 px wide around the trim's head.
            const auto outer = headR + 18.0f;
            shadowDisc (c, p, outer, 6.0f, 3, 5, 0.55f);

            shadeArea (c, juce::Rectangle<float> (outer * 2.0f + 6.0f, outer * 2.0f + 6.0f).withCentre (p).getSmallestIntegerContainer(), 3,
                       [p, headR, outer] (float x, float y)
                       {
                           const auto dx = x - p.x, dy = y - p.y;
                           const auto r = std::hypot (dx, dy);
                           if (r > outer + 1.0f)
                               return Rgba {};
                           // A near-black hole 3 px wider than the head, in which the trim sits.
                           if (r < headR + 3.0f)
                               return Rgba::opaque (0.01f, 0.01f, 0.01f);
                           // t runs from 0 to 1 across the remaining 15 px of the ring. The crest
                           // falls at t = 0.35, nearer the hole than the lamp bezel's crest.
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

        // The switches' shadows match their body radius and get smaller offsets and blur than the
        // knobs' 150 px shadows.
        for (const auto& s : layout::kSwitches)
            shadowDisc (c, toJuce (s.centre()), s.bodyRadius(), 16.0f, 7, 11, 0.35f);
    }

}

//==============================================================================
Rgba shadeScrew (float dx, float dy, float radius, float slotAngle, Metal metal)
{
    const auto r = std::hypot (dx, dy);

    // Outside radius + 0.5 the pixel is transparent. Coverage then ramps from 1 at radius - 0.5
    // down to 0 at radius + 0.5.
    if (r > radius + 0.5f)
        return {};

    const auto cover = clamp01 (radius + 0.5f - r);
    const auto t = r / radius;

    // A cheese head: nearly flat top, rounded edge.
    const auto slope = t < 0.7f ? 0.22f * t / 0.7f : 0.22f + std::pow ((t - 0.7f) / 0.3f, 2.0f) * 2.6f;
    // At the exact centre the direction is undefined, so it is set to zero. The slope is zero
    // there as well, so the normal points straight up.
    const auto ux = r > 0.0f ? dx / r : 0.0f, uy = r > 0.0f ? dy / r : 0.0f;
    auto n = Vec3 (ux * slope, uy * slope, 1.0f).normalised();

    // The slot, across the whole head.
    const auto a = degToRad (slotAngle);
    const auto ca = std::cos (a), sa = std::sin (a);
    // This is the signed distance along the slot's normal (-sin, cos), which is perpendicular to
    // the line through the centre at slotAngle.
    const auto across = -dx * sa + dy * ca;   // distance from the slot's centre line
    // The slot is 26 % of the radius wide.
    const auto slotHalf = radius * 0.13f;
    float occlusion = 1.0f;

    // Points with t of 0.985 or more stay uncut, so the rim runs unbroken round the slot's ends.
    if (std::abs (across) < slotHalf && t < 0.985f)
    {
        const auto w = across / slotHalf;
        const auto wallTilt = w * 1.6f;
        // Walls face the slot's centre; the floor is in shadow.
        n = Vec3 (wallTilt * sa, -wallTilt * ca, 1.0f).normalised();
        // Occlusion is darkest on the centre line (w = 0): 0.28 to 0.48 for the metals and 0.1 to
        // 0.25 for plastic.
        occlusion = metal == Metal::blackPlastic ? 0.1f + 0.15f * std::abs (w) : 0.28f + 0.2f * std::abs (w);
    }
    else
    {
        const auto edgeDist = std::abs (across) - slotHalf;
        // A band one twentieth of the radius wide outside each slot edge darkens from 1 down to
        // 0.75 at the edge.
        if (edgeDist < radius * 0.05f)
            occlusion = 0.75f + 0.25f * edgeDist / (radius * 0.05f);
    }

    float br, bg, bb, envK, specK, power;

    switch (metal)
    {
        case Metal::brass:         br = 0.86f; bg = 0.66f; bb = 0.34f; envK = 0.85f; specK = 0.55f; power = 35.0f; break;
        case Metal::blackPlastic:  br = 0.09f; bg = 0.085f; bb = 0.08f; envK = 0.6f; specK = 0.35f; power = 50.0f; break;
        case Metal::nickel:
        // Any value not listed shares nickel's values.
        default:                   br = 0.80f; bg = 0.80f; bb = 0.79f; envK = 0.85f; specK = 0.6f; power = 40.0f; break;
    }

    // Fine turning marks on the head.
    const auto rings = metal == Metal::blackPlastic ? 1.0f : 0.94f + 0.06f * std::sin (r * 2.3f);
    const auto env = Shading::environment (n);
    const auto diff = Shading::diffuse (n);
    const auto base = (0.18f + envK * env + 0.25f * diff) * rings * occlusion;
    const auto spec = specK * Shading::specular (n, power) * occlusion;
    // The highlight is added in nearly equal amounts to every channel, so it stays almost white on
    // brass too. The whole colour is then scaled by coverage.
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
    // The angle is split into twelve 30-degree sectors, counted from -pi.
    const auto sector = std::floor ((angle + kPi) / (2.0f * kPi) * 12.0f);
    // The facet's normal points along its sector's middle angle.
    const auto facetAngle = (sector + 0.5f) / 12.0f * 2.0f * kPi - kPi;
    const auto ring = t < 0.38f ? 0 : (t < 0.72f ? 1 : 2);
    const auto tilt = ring == 0 ? 0.0f : (ring == 1 ? 0.45f : 0.95f);
    // The outer ring is turned by half a facet (15 degrees), so its facets sit between those of
    // the middle ring.
    const auto twist = ring == 2 ? kPi / 12.0f : 0.0f;
    const auto n = Vec3 (std::cos (facetAngle + twist) * tilt, std::sin (facetAngle + twist) * tilt, 1.0f).normalised();
    // The top 8 bits of a per-facet hash give each facet of each ring a fixed brightness between 0
    // and 1.
    const auto facetKey = (float) (hash ((int) sector, ring, 61u) >> 24) / 255.0f;

    float red, green, blue;

    if (lit)
    {
        // Worked example, lit: at the centre core is 1, so facetKey 0 gives k = 0.95 and the
        // colour (1, 0.735, 0.296). At the rim core is e^-2.2 ≈ 0.11, giving about (0.70, 0.21,
        // 0.055). The middle is paler and the edge deep red.
        const auto core = std::exp (-t * t * 2.2f);
        const auto k = 0.65f + 0.35f * facetKey + 0.3f * core;
        // Red is capped at 1 before the highlight is added. Green and blue rise with higher powers
        // of the core, so only the middle turns pale.
        red = std::min (1.0f, 1.0f * k + 0.15f * core);
        green = 0.30f * k + 0.45f * core * core;
        blue = 0.08f * k + 0.22f * core * core * core;
        const auto spec = 0.35f * Shading::specular (n, 40.0f);
        red += spec; green += spec; blue += spec;
    }
    else
    {
        // Unlit, the glass is a dark red whose body varies per facet. A strong, sharp highlight
        // carries the look, and the flat table picks up less of the environment than the sloped
        // rings do.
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
void renderPanel (Canvas& c, PanelLights lights)
{
    // The steel writes every pixel opaque, so it must come first. Everything after it paints over:
    // wear and legends lie under the screws and the control shadows.
    paintSteel (c);
    addWear (c);
    printLegends (c);
    drawRackScrews (c);
    drawControlShadows (c);
    drawTrimEscutcheons (c);

    // For each meter the case's shadow comes first, then the face, then the case, so the case
    // frames the face and covers its edges.
    for (int m = 0; m < 2; ++m)
    {
        drawMeterCaseShadow (c, m);
        renderMeterFace (c, m, lights.meters);
        drawMeterCase (c, m);
    }

    drawLampBezel (c);

    // The chassis is painted only when the canvas comes within a 30 px margin of the opening, so
    // canvases elsewhere on the panel skip it.
    if (c.area().intersects (kChassisOpening.expanded (30.0f).getSmallestIntegerContainer()))
        drawChassisOpening (c, lights.chassis);
}

} // namespace art
