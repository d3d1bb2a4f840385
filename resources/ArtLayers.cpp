// The images drawn over the panel: lit layers, glasses and blooms, knobs, pointer knobs with
// their shadows, the screw sprite sheets and the preset strip's wear overlay.

#include "ArtObjects.h"

namespace art
{

namespace
{
    /** Multiplies a canvas's coverage by a per-pixel factor (0..1). */
    void applyCoverage (Canvas& c, const std::function<float (float gx, float gy)>& coverage)
    {
        // Scales the whole premultiplied pixel, alpha included, so it fades out. Coverage is
        // sampled at pixel centres and clamped to 0..1.
        parallelRows (c.h, [&] (int row)
        {
            const int gy = c.oy + row;

            for (int gx = c.ox; gx < c.ox + c.w; ++gx)
            {
                const auto k = clamp01 (coverage ((float) gx + 0.5f, (float) gy + 0.5f));
                c.at (gx, gy) = c.at (gx, gy) * k;
            }
        });
    }

    // Signed distance to the chosen meter's rounded window, negative inside.
    float windowDistance (int meter, float x, float y)
    {
        return roundRectDistance (x, y, toJuce (layout::kMeterWindow[(size_t) meter]), layout::kMeterWindowCorner);
    }

    // mask is taken by value, so blurring leaves the caller's mask intact. renderKnob reuses one
    // disc for two shadows this way.
    void shadowFromMask (Canvas& c, Mask mask, float radius, int dx, int dy, float opacity)
    {
        blur (mask, radius);
        paintMask (c, shifted (mask, dx, dy), juce::Colours::black, opacity);
    }
}

//==============================================================================
Canvas renderFaceLit (int meter)
{
    const auto box = toJuce (layout::kFaceLit[(size_t) meter]).toNearestInt();
    Canvas c (box.getWidth(), box.getHeight(), box.getX(), box.getY());
    renderMeterFace (c, meter, true);
    // 0.5 - d gives a one-pixel antialiased edge: 1 from half a pixel inside the window, 0.5 on
    // the edge, and 0 from half a pixel outside.
    applyCoverage (c, [meter] (float x, float y) { return 0.5f - windowDistance (meter, x, y); });
    return c;
}

Canvas renderGlass (int meter)
{
    const auto box = toJuce (layout::kGlass[(size_t) meter]).toNearestInt();
    const auto window = toJuce (layout::kMeterWindow[(size_t) meter]);
    Canvas c (box.getWidth(), box.getHeight(), box.getX(), box.getY());

    // Two samples per axis. Anything more than 2.5 px outside the window stays transparent.
    shadeArea (c, box, 2, [=] (float x, float y)
    {
        const auto d = windowDistance (meter, x, y);

        if (d > 2.5f)
            return Rgba {};

        // Full coverage out to 1.5 px beyond the window edge, fading to zero at 2.5 px.
        const auto cover = clamp01 (2.5f - d);
        // Distances from each window side, positive inside. The shade terms clamp negatives to
        // zero, so points outside a side get that side's full term.
        const auto top = y - window.getY(), left = x - window.getX();
        const auto right = window.getRight() - x, bottom = window.getBottom() - y;

        // The case's edges shade the face: deepest along the top, where the light comes from.
        const auto shade = std::min (0.78f, 0.62f * std::exp (-std::max (top, 0.0f) / 17.0f)
                                                 + 0.38f * std::exp (-std::max (left, 0.0f) / 13.0f)
                                                 + 0.22f * std::exp (-std::max (right, 0.0f) / 9.0f)
                                                 + 0.26f * std::exp (-std::max (bottom, 0.0f) / 9.0f)
                                                 + 0.10f * std::exp (-std::max (top, 0.0f) / 70.0f));

        // Glare: the soft box reflected in the flat glass as a broad diagonal sheet with one
        // crisp edge (the box's frame), a brighter upper-left corner, a faint second band, and
        // the glass's top edge catching the light. The middle stays clear for the needle.
        const auto u = left / window.getWidth(), v = top / window.getHeight();
        // diagonal grows toward the lower right. smooth with reversed edges falls, so sheet rises
        // between 0.02 and 0.035, stays full to 0.18 and is gone by 0.4.
        const auto diagonal = u * 0.75f + v * 0.45f;
        const auto sheet = smooth (0.02f, 0.035f, diagonal) * smooth (0.4f, 0.18f, diagonal) * (0.8f + 0.2f * smooth (1.0f, 0.0f, v));
        // A thin second band that is full from 0.7 to 0.72, gone below 0.64 and above 0.82, at
        // 0.35 strength.
        const auto second = smooth (0.64f, 0.7f, diagonal) * smooth (0.82f, 0.72f, diagonal) * 0.35f;
        // corner is 1 at the window's top-left. u = 0.4, v = 0 gives exp (-0.96) ≈ 0.38.
        const auto corner = std::exp (-(u * u * 6.0f + v * v * 4.0f));
        // The rim peaks 2 px below the window's top and fades toward the right side.
        const auto rim = std::exp (-std::abs (top - 2.0f) / 1.5f) * 0.25f * smooth (1.0f, 0.2f, u);
        // The reflection's alpha is capped at 0.5.
        const auto reflect = std::min (0.5f, 0.3f * sheet + 0.1f * second + 0.1f * corner + rim);

        const auto shadow = Rgba::straight (0.02f, 0.015f, 0.01f, shade);
        // Glare is composited over the edge shadow, then both are scaled by the window coverage.
        return over (Rgba::straight (1.0f, 0.99f, 0.96f, reflect), shadow) * cover;
    });

    return c;
}

Canvas renderBloom (int meter)
{
    const auto box = toJuce (layout::kBloom[(size_t) meter]).toNearestInt();
    Canvas c (box.getWidth(), box.getHeight(), box.getX(), box.getY());

    shadeArea (c, box, 1, [=] (float x, float y)
    {
        const auto d = windowDistance (meter, x, y);
        // Inside the window, alpha rises from 0.08 at the edge to 0.12 at 120 px deep. Outside, it
        // decays as the sum of a 32 px falloff and a 95 px falloff.
        auto a = d < 0.0f ? 0.08f + 0.04f * smooth (0.0f, -120.0f, d)
                          : 0.08f * std::exp (-d / 32.0f) + 0.05f * std::exp (-d / 95.0f);
        // Fade out before the image's own edges.
        a *= smooth ((float) box.getX(), (float) box.getX() + 40.0f, x) * smooth ((float) box.getRight(), (float) box.getRight() - 40.0f, x)
             * smooth ((float) box.getY(), (float) box.getY() + 40.0f, y) * smooth ((float) box.getBottom(), (float) box.getBottom() - 40.0f, y);
        // A warm orange, with straight alpha converted to premultiplied.
        return Rgba::straight (1.0f, 0.68f, 0.34f, a);
    });

    return c;
}

Canvas renderLampOn()
{
    const auto box = toJuce (layout::kLamp).toNearestInt();
    const auto p = toJuce (layout::kLampCentre);
    const auto R = layout::kJewelRadius;
    Canvas c (box.getWidth(), box.getHeight(), box.getX(), box.getY());

    shadeArea (c, box, 3, [=] (float x, float y)
    {
        const auto dx = x - p.x, dy = y - p.y;
        const auto r = std::hypot (dx, dy);
        // edgeFade is 1 within 170 px of the lamp centre and 0 beyond 220 px.
        const auto edgeFade = smooth (220.0f, 170.0f, r);
        // Distance from the jewel's rim. It is 0 over the jewel itself, where the halo is at full
        // strength.
        const auto e = std::max (0.0f, r - R);
        const auto halo = Rgba::straight (1.0f, 0.42f, 0.14f, (0.5f * std::exp (-e / 10.0f) + 0.22f * std::exp (-e / 45.0f)
                                                                + 0.08f * std::exp (-e / 110.0f)) * edgeFade);
        // shadeJewel's colour is laid over the halo.
        return over (shadeJewel (dx, dy, R, true), halo);
    });

    return c;
}

Canvas renderChassisLit()
{
    const auto box = toJuce (layout::kChassisLit).toNearestInt();
    // The canvas takes the box's position as its origin, so only that region of the artwork has
    // pixels to receive the panel render.
    Canvas c (box.getWidth(), box.getHeight(), box.getX(), box.getY());
    PanelLights lights;
    lights.chassis = true;
    renderPanel (c, lights);
    return c;
}

//==============================================================================
// The big knob, in its own pixels: 728 across, two per artwork pixel, centred.
Canvas renderKnob (bool staticLayer)
{
    // The centre is half of 728. The skirt's 300 px radius leaves 64 px of margin around it for
    // the drop shadows.
    constexpr int size = 728;
    constexpr float centre = 364.0f, skirtR = 300.0f, capR = 214.0f, flutes = 30.0f;
    Canvas c (size, size);

    if (staticLayer)
    {
        // The skirt disc is drawn once and reused for a broad offset shadow and a tight contact
        // shadow.
        const auto disc = drawMask (c.area(), [] (juce::Graphics& g)
        {
            g.fillEllipse (juce::Rectangle<float> (skirtR * 2.0f, skirtR * 2.0f).withCentre ({ centre, centre }));
        });
        shadowFromMask (c, disc, 16.0f, 10, 16, 0.45f);
        shadowFromMask (c, disc, 4.0f, 3, 5, 0.5f);

        // Screen angle of the light, used to place the brushed-metal wedges on the skirt.
        const auto lightAzimuth = std::atan2 (Shading::light().y, Shading::light().x);

        shadeArea (c, c.area(), 3, [=] (float x, float y)
        {
            const auto dx = x - centre, dy = y - centre;
            const auto r = std::hypot (dx, dy);

            // Nothing is painted outside the skirt, so the shadows drawn earlier remain.
            if (r > skirtR + 0.5f)
                return Rgba {};

            // At the exact centre, the radial unit vector is set to zero to avoid 0 / 0.
            const auto ux = r > 0.0f ? dx / r : 0.0f, uy = r > 0.0f ? dy / r : 0.0f;
            const auto phi = std::atan2 (dy, dx);
            // Coverage ramps over one pixel at the skirt edge.
            const auto cover = clamp01 (skirtR + 0.5f - r);

            // Cap with a fluted grip.
            const auto flute = 0.5f + 0.5f * std::cos (phi * flutes);
            // Thirty lobes: the edge swings between capR - 9 = 205 at the grooves and capR = 214
            // at the ridges.
            const auto capEdge = capR - 9.0f * flute;

            if (r <= capEdge + 0.5f)
            {
                const auto capCover = clamp01 (capEdge + 0.5f - r);
                Vec3 n;
                // Inside topR = 184 the cap top is a shallow dome, its slope growing linearly to
                // 0.18 at topR.
                const auto topR = capR - 30.0f;

                if (r < topR)
                {
                    const auto slope = 0.18f * r / topR;
                    n = Vec3 (ux * slope, uy * slope, 1.0f).normalised();
                }
                else
                {
                    // The grip's wall, with grooves turning the normal sideways.
                    const auto wall = (r - topR) / (capEdge - topR);
                    // wall runs from 0 to 1 between topR and the fluted edge, and the slope climbs
                    // quadratically from 0.3 to 2.5.
                    const auto slope = 0.3f + 2.2f * wall * wall;
                    // The grooves tilt the normal sideways, more strongly toward the edge.
                    const auto side = -std::sin (phi * flutes) * 0.9f * wall;
                    n = Vec3 (ux * slope - uy * side, uy * slope + ux * side, 1.0f).normalised();
                }

                // Dark cap: small diffuse and environment terms, dominated by a tight highlight.
                const auto v = 0.035f * (0.3f + 0.7f * Shading::diffuse (n)) + (Shading::environment (n) - 0.12f) * 0.08f
                               + 0.35f * Shading::specular (n, 55.0f);
                const auto cap = Rgba::opaque (v * 1.03f, v, v * 0.96f) * capCover;

                // Interior cap pixels are opaque. On the fluted edge, the partly covered cap is
                // composited over a grey skirt tone.
                if (capCover >= 1.0f)
                    return cap;

                // The skirt below shows at the fluted edge.
                const auto skirt = Rgba::opaque (0.3f, 0.3f, 0.3f);
                return over (cap, skirt * cover);
            }

            // Spun aluminium skirt: a shallow cone with a rolled rim.
            const auto t = (r - capR) / (skirtR - capR);
            // The slope is 0.32 over the cone, then rises as ((t - 0.86) / 0.14)^2 * 2.2 to 2.52
            // at the rim.
            const auto slope = 0.32f + (t > 0.86f ? std::pow ((t - 0.86f) / 0.14f, 2.0f) * 2.2f : 0.0f);
            const auto n = Vec3 (ux * slope, uy * slope, 1.0f).normalised();
            // Taking |cos| to the tenth power gives two narrow bright wedges, one toward the light
            // and one opposite it.
            const auto wedge = std::pow (std::abs (std::cos (phi - lightAzimuth)), 10.0f);
            // Rings vary with radius only. The hash is taken per third of a pixel of radius with y
            // fixed at 0, so each ring keeps one value all the way round.
            const auto rings = 0.96f + 0.04f * std::sin (r * 1.7f) + 0.02f * (hash01 ((int) (r * 3.0f), 0, 81u) - 0.5f);
            auto v = (0.17f + 0.4f * Shading::environment (n) + 0.24f * wedge + 0.16f * Shading::diffuse (n)) * rings;
            v += 0.3f * Shading::specular (n, 30.0f);

            // The cap's shadow falls on the skirt, down and to the right.
            const auto shadow = smooth (capR + 14.0f, capR - 14.0f, std::hypot (dx - 14.0f, dy - 20.0f)) * 0.55f;
            v *= 1.0f - shadow;

            // The rim's outer edge darkens where it turns away.
            v *= 1.0f - 0.35f * smooth (0.93f, 1.0f, t);
            return Rgba::opaque (v * 0.97f, v * 0.98f, v) * cover;
        });
    }
    else
    {
        // This layer holds only the two lines, aimed along kKnobImageAngle. along and across are
        // coordinates rotated into that direction.
        const auto dir = degToRad (layout::kKnobImageAngle);
        const auto ax = std::cos (dir), ay = std::sin (dir);

        shadeArea (c, c.area(), 3, [=] (float x, float y)
        {
            const auto dx = x - centre, dy = y - centre;
            const auto along = dx * ax + dy * ay;
            const auto across = -dx * ay + dy * ax;

            // A cream line inlaid in the cap, from near the middle to the grip.
            const auto capLine = [&]
            {
                // Capsule distance: clamp along to the segment 58..176, then subtract the
                // half-width. along 100 with across 3 gives d = -4.5 and full coverage. across 8
                // gives d = 0.5 and none.
                const auto a0 = 58.0f, a1 = 176.0f, half = 7.5f;
                const auto ca = juce::jlimit (a0, a1, along);
                const auto d = std::hypot (along - ca, across) - half;
                return clamp01 (0.5f - d);
            }();

            // An engraved line across the skirt.
            const auto skirtLine = [&]
            {
                // The skirt line runs from 230 to 288 px along the same direction and is 9 px
                // wide.
                const auto a0 = capR + 16.0f, a1 = skirtR - 12.0f, half = 4.5f;
                const auto ca = juce::jlimit (a0, a1, along);
                const auto d = std::hypot (along - ca, across) - half;
                return clamp01 (0.5f - d);
            }();

            if (capLine > 0.0f)
            {
                const auto r = std::hypot (dx, dy);
                // The cap line takes the dome's normal, so it is lit like the cap around it. max
                // (r, 1) avoids dividing by zero at the centre.
                const auto slope = 0.18f * r / (capR - 30.0f);
                const auto n = Vec3 (dx / std::max (r, 1.0f) * slope, dy / std::max (r, 1.0f) * slope, 1.0f).normalised();
                const auto k = 0.72f + 0.25f * Shading::diffuse (n) + 0.2f * Shading::specular (n, 40.0f);
                // Darkens the line's sides by up to 25%, starting from 4 px off its axis.
                const auto edgeShade = 1.0f - 0.25f * smooth (4.0f, 7.5f, std::abs (across));
                return Rgba::opaque (0.93f * k * edgeShade, 0.88f * k * edgeShade, 0.74f * k * edgeShade) * capLine;
            }

            if (skirtLine > 0.0f)
                return Rgba::straight (0.04f, 0.035f, 0.03f, 0.9f * skirtLine);

            // Pixels on neither line are transparent.
            return Rgba {};
        });
    }

    return c;
}

//==============================================================================
// Pointer knobs: black bakelite bars with a cream line, turning about the image centre.
namespace
{
    // A height field for a pointer knob in its own axes: along runs from the pivot toward the tip,
    // and across is perpendicular. bodyR is the round body's radius, reach the tip's distance,
    // baseHalf and tipHalf the bar's half-widths, and back how far the bar extends behind the
    // pivot.
    struct PointerShape
    {
        float bodyR, reach, baseHalf, tipHalf, back;

        /** Height above the panel in units of the body radius; negative outside the knob. */
        float height (float along, float across) const
        {
            const auto r = std::hypot (along, across);
            auto h = -1.0f;

            if (r < bodyR)
            {
                // The body is flat at 0.28 out to 80% of its radius, then falls along a quarter
                // ellipse to 0 at bodyR. t = 0.9 gives 0.28 * sqrt (0.75) ≈ 0.24.
                const auto t = r / bodyR;
                h = 0.28f * (t < 0.8f ? 1.0f : std::sqrt (std::max (0.0f, 1.0f - std::pow ((t - 0.8f) / 0.2f, 2.0f))));
            }

            if (along > -back && along < reach)
            {
                // In front of the pivot, the half-width tapers linearly from baseHalf to tipHalf
                // at reach.
                const auto t = juce::jlimit (0.0f, 1.0f, along / reach);
                auto half = mix (baseHalf, tipHalf, t);

                // The back tapers a little and ends round; the tip ends round too.
                if (along < 0.0f)
                    half = baseHalf * (1.0f - 0.25f * (along / back) * (along / back));

                // Within one half-width of the back end, an ellipse trims the width to round the
                // end. The last two tip half-widths are rounded the same way.
                if (along < -back + half)
                {
                    const auto e = (along + back - half) / half;
                    half *= std::sqrt (std::max (0.0f, 1.0f - e * e));
                }

                if (along > reach - tipHalf * 2.0f)
                {
                    const auto e = (along - (reach - tipHalf * 2.0f)) / (tipHalf * 2.0f);
                    half *= std::sqrt (std::max (0.0f, 1.0f - e * e));
                }

                if (std::abs (across) < half)
                {
                    const auto s = across / half;
                    // Highest over the pivot, falling off smoothly both ways.
                    const auto crest = along < 0.0f ? 0.78f - 0.12f * (along / back) * (along / back) : 0.78f - 0.3f * t * t;
                    // The cross-section (1 - s^2)^0.35 is flat-topped with steep sides. Narrower
                    // parts of the bar are also lower, down to 0.6 of the crest.
                    h = std::max (h, crest * std::pow (1.0f - s * s, 0.35f) * (0.6f + 0.4f * std::sqrt (half / baseHalf)));
                }
            }

            // Returns the higher of body and bar, or -1 where neither reaches. A height of exactly
            // 0 at the body's rim still counts as inside.
            return h;
        }
    };

    PointerShape pointerShape (const layout::SwitchGeometry& s, float pixelsPerArtwork)
    {
        const auto bodyR = s.bodyRadius() * pixelsPerArtwork;
        // All bar proportions follow the body radius: base half-width 0.44, tip 0.17 and back 0.8
        // of it. pixelsPerArtwork scales everything to image pixels.
        return { bodyR, s.pointerReach() * pixelsPerArtwork, bodyR * 0.44f, bodyR * 0.17f, bodyR * 0.8f };
    }
}

Canvas renderSwitchPointer (const layout::SwitchGeometry& s)
{
    // q scales artwork pixels so that the pivot lands at x = imageSize / 2. pivotX 40 with
    // imageSize 160 gives q = 2.
    const auto q = (float) s.imageSize / (2.0f * s.pivotX);
    const auto cx = s.pivotX * q, cy = s.pivotY * q;
    const auto shape = pointerShape (s, q);
    const auto dir = degToRad (s.imageAngle);
    const auto ax = std::cos (dir), ay = std::sin (dir);
    Canvas c (s.imageSize, s.imageSize);

    shadeArea (c, c.area(), 3, [=] (float x, float y)
    {
        const auto dx = x - cx, dy = y - cy;
        const auto along = dx * ax + dy * ay;
        const auto across = -dx * ay + dy * ax;
        const auto h = shape.height (along, across);

        // Negative height is outside the knob and stays transparent. Every sample inside is
        // opaque, so the edges are antialiased only by the 3x3 supersampling.
        if (h < 0.0f)
            return Rgba {};

        // Normal from the height field, in image axes.
        const auto e = 1.0f;
        const auto scale = shape.bodyR;
        // Heights times bodyR are in pixels, so the gradient is a true slope. Points outside count
        // as height 0, which steepens the knob's edge.
        auto hAt = [&] (float px, float py)
        {
            const auto a = (px - cx) * ax + (py - cy) * ay;
            const auto b = -(px - cx) * ay + (py - cy) * ax;
            return std::max (0.0f, shape.height (a, b)) * scale;
        };
        const auto gx = (hAt (x + e, y) - hAt (x - e, y)) / (2.0f * e);
        const auto gy = (hAt (x, y + e) - hAt (x, y - e)) / (2.0f * e);
        // Normal from central differences with a one-pixel step.
        const auto n = Vec3 (-gx, -gy, 1.0f).normalised();

        // Dark bakelite: weak diffuse and environment terms plus a sharp highlight.
        auto v = 0.04f * (0.3f + 0.7f * Shading::diffuse (n)) + (Shading::environment (n) - 0.12f) * 0.085f
                 + 0.4f * Shading::specular (n, 60.0f);
        auto r = v * 1.03f, g = v, b = v * 0.95f;

        // Cream line along the bar's crest.
        const auto lineHalf = std::max (2.2f, shape.baseHalf * 0.16f * mix (1.0f, 0.55f, juce::jlimit (0.0f, 1.0f, along / shape.reach)));
        // The line is at least 2.2 px half-wide and narrows to 55% toward the tip. It fades in
        // between 0.2 and 0.3 of bodyR from the pivot and fades out before the rounded tip.
        const auto onLine = clamp01 (0.5f - (std::abs (across) - lineHalf)) * smooth (shape.bodyR * 0.2f, shape.bodyR * 0.3f, along)
                            * smooth (shape.reach - shape.tipHalf * 0.6f, shape.reach - shape.tipHalf * 2.2f, along);

        if (onLine > 0.0f)
        {
            const auto k = 0.7f + 0.25f * Shading::diffuse (n) + 0.3f * Shading::specular (n, 40.0f);
            // Blends from the shaded bar toward cream according to the line's coverage.
            r = mix (r, 0.93f * k, onLine);
            g = mix (g, 0.88f * k, onLine);
            b = mix (b, 0.74f * k, onLine);
        }

        return Rgba::opaque (r, g, b);
    });

    return c;
}

Canvas renderSwitchShadow (const layout::SwitchGeometry& s)
{
    // The silhouette is built at artwork scale (pixelsPerArtwork 1), centred on the same
    // coordinate on both axes, pivotX plus the margin.
    const auto centre = s.pivotX + (float) s.margin;
    const auto shape = pointerShape (s, 1.0f);
    const auto dir = degToRad (s.imageAngle);
    const auto ax = std::cos (dir), ay = std::sin (dir);
    Canvas c (s.shadowSize, s.shadowSize);

    Mask silhouette (c.area());

    // Runs serially. Counts how many of 3x3 samples fall inside the knob (height >= 0), giving
    // coverage in ninths.
    for (int y = 0; y < c.h; ++y)
    {
        for (int x = 0; x < c.w; ++x)
        {
            float sum = 0.0f;

            for (int sy = 0; sy < 3; ++sy)
            {
                for (int sx = 0; sx < 3; ++sx)
                {
                    const auto dx = (float) x + ((float) sx + 0.5f) / 3.0f - centre;
                    const auto dy = (float) y + ((float) sy + 0.5f) / 3.0f - centre;
                    sum += shape.height (dx * ax + dy * ay, -dx * ay + dy * ax) >= 0.0f ? 1.0f : 0.0f;
                }
            }

            silhouette.ref (x, y) = sum / 9.0f;
        }
    }

    // Copied before blurring, so a wide shadow at radius 9 and a tight one at 2.5 both come from
    // the same silhouette.
    auto soft = silhouette;
    blur (soft, 9.0f);
    blur (silhouette, 2.5f);
    // The soft shadow goes down first at 45%, then the tight one at 35% over it.
    paintMask (c, soft, juce::Colours::black, 0.45f);
    paintMask (c, silhouette, juce::Colours::black, 0.35f);
    return c;
}

//==============================================================================
Canvas renderScrewSheet (int sheet)
{
    // The sheet index picks the finish: 0 nickel, 1 black plastic, 2 brass.
    const Metal metal[] { Metal::nickel, Metal::blackPlastic, Metal::brass };
    const auto& geometry = layout::kSheets[(size_t) sheet];
    const auto frameSide = geometry.side;
    const auto perRow = geometry.perRow, count = geometry.count;
    Canvas c (geometry.width(), geometry.height());
    // Head radius in sheet pixels: the same fraction of the frame as of the tile it is drawn in.
    const auto radius = geometry.headFraction * (float) frameSide;
    // Slots spread over half a turn: count 12 gives step 15, so frames get 0, 15 and so on up to
    // 165.
    const auto step = 180.0f / (float) count;

    for (int i = 0; i < count; ++i)
    {
        // Frames fill the sheet left to right, perRow to a row.
        const auto fx = (i % perRow) * frameSide, fy = (i / perRow) * frameSide;
        const auto cx = (float) fx + (float) frameSide * 0.5f, cy = (float) fy + (float) frameSide * 0.5f;
        const auto slot = (float) i * step;
        // The shaded box exceeds the head by 2 px on each side, so its antialiased edge fits
        // inside.
        const auto head = juce::Rectangle<float> (radius * 2.0f + 4.0f, radius * 2.0f + 4.0f).withCentre ({ cx, cy });
        // Each head is shaded only within its own box, and the rest of the sheet stays
        // transparent.
        shadeArea (c, head.getSmallestIntegerContainer(), 3, [=] (float x, float y)
        {
            return shadeScrew (x - cx, y - cy, radius, slot, metal[sheet]);
        });
    }

    return c;
}

//==============================================================================
Canvas renderBarWear()
{
    constexpr int w = layout::kArtworkWidth, h = layout::kBarWearHeight;
    Canvas c (w, h);

    // Grime toward the ends and along the edges, fine mottling everywhere.
    shadeArea (c, c.area(), 1, [] (float x, float y)
    {
        // Grime decays over about 90 px from each end.
        const auto ends = std::exp (-x / 90.0f) + std::exp (-((float) w - x) / 90.0f);
        // Edges darken within a few pixels: a 6 px falloff at the top and 8 px at the bottom.
        const auto edges = std::exp (-y / 6.0f) * 0.5f + std::exp (-((float) h - y) / 8.0f) * 0.6f;
        const auto mottle = fbm (x * 0.02f, y * 0.05f, 91u, 3);
        // Mottling adds only where the noise exceeds 0.45, and is full from 0.8.
        const auto a = 0.22f * ends + 0.18f * edges + 0.05f * smooth (0.45f, 0.8f, mottle);
        return Rgba::straight (0.05f, 0.04f, 0.03f, clamp01 (a));
    });

    // Fine light scratches and a little dust, placed by a fixed sequence.
    Lcg rng (9170);
    // Scratches and dust draw from one sequence, so changing the scratch count moves every dust
    // particle. Each scratch consumes seven values.
    const auto scratches = drawMask (c.area(), [&rng] (juce::Graphics& g)
    {
        for (int i = 0; i < 90; ++i)
        {
            const auto x = rng.next() * (float) w, y = rng.next() * (float) h;
            // The product of two uniforms skews lengths toward the short end of 15..135 px.
            const auto len = 15.0f + 120.0f * rng.next() * rng.next();
            // Angles stay within ±0.15 radians of horizontal.
            const auto ang = (rng.next() - 0.5f) * 0.3f;
            g.setOpacity (0.25f + 0.6f * rng.next());
            g.drawLine (x, y, x + len * std::cos (ang), y + len * std::sin (ang), 0.7f + 0.6f * rng.next());
        }
    });
    // A pale colour at 9%, further scaled by each scratch's own opacity.
    paintMask (c, scratches, juce::Colour (0xfff2eadc), 0.09f);

    const auto dust = drawMask (c.area(), [&rng] (juce::Graphics& g)
    {
        for (int i = 0; i < 260; ++i)
        {
            const auto x = rng.next() * (float) w, y = rng.next() * (float) h;
            // Dust radii run from 0.6 to 2.4 px and are mostly small.
            const auto r = 0.6f + 1.8f * rng.next() * rng.next();
            g.setOpacity (0.3f + 0.7f * rng.next());
            g.fillEllipse (x - r, y - r, r * 2.0f, r * 2.0f);
        }
    });
    // Dust is painted after the scratches, at 18% of its drawn opacity.
    paintMask (c, dust, juce::Colour (0xffd8cfbf), 0.18f);
    return c;
}

} // namespace art
