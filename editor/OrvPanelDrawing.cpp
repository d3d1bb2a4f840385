/*
 * Paints the faceplate back to front: the photograph, the lit chassis, the lit meter faces, the
 * needles, the glasses with their blooms and the pilot lamp, then the parts and the held part's
 * tooltip. Each bitmap is resampled once into a cache at device resolution, keyed by device size
 * or scale, and then drawn so that one cache pixel lands on one device pixel. A part at rest is
 * rendered once per angle into its own cached image; a part still moving is drawn straight from
 * its device-resolution sources. dropCaches empties all of these caches so the next paint rebuilds
 * them.
 */
#include "OrvPanel.h"

#include "DeviceImage.h"
#include "JuceCompat.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
    // Artwork size as floats, for the device-to-artwork ratios below.
    constexpr auto kArtworkWidth = (float) layout::kArtworkWidth;
    constexpr auto kArtworkHeight = (float) layout::kArtworkHeight;

    float radians (float degrees)
    {
        return degrees * (juce::MathConstants<float>::pi / 180.0f);
    }

    // A copy of the source at the given scale, each pixel the area average of what it covers.
    juce::Image makeScaledCopy (const juce::Image& source, float scale)
    {
        // An invalid source gives a transparent 1×1 image rather than an invalid one, so callers
        // always get a nonzero size to divide by.
        if (! source.isValid())
            return juce::Image (juce::Image::ARGB, 1, 1, true);

        // For example, 300 px at scale 0.333 gives roundToInt (99.9) = 100. jmax keeps every side
        // at least one pixel.
        const auto w = juce::jmax (1, juce::roundToInt ((float) source.getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt ((float) source.getHeight() * scale));
        // The exact ratios w / width and h / height are passed instead of scale, so the copy fills
        // its rounded size (100 / 300 in the example).
        return orv::areaAveraged (source, w, h, (float) w / (float) source.getWidth(), (float) h / (float) source.getHeight());
    }

    // A layer whose pixels cover one artwork pixel each from (x, y), made on the device grid at
    // its exact place (d device pixels per artwork pixel); its edges carry their partial cover.
    void updateLayer (DeviceImage& cache, const juce::Image& source, float x, float y, float d)
    {
        // The pixel data pointer identifies the source in the cache key; it is null for an invalid
        // image.
        const juce::ImagePixelData* pixels = source.isValid() ? source.getPixelData() : nullptr;

        // The cache is reused while the source and d match. A key recorded for a null source also
        // counts as a hit, even though there is no image.
        if (cache.source == pixels && cache.scale == d && (cache.image.isValid() || pixels == nullptr))
            return;

        // The cache is reset and rekeyed before the null check, so a null source leaves an empty
        // cache that later calls accept.
        cache = {};
        cache.source = pixels;
        cache.scale = d;

        if (pixels == nullptr)
            return;

        // Worked example: x = 10.3, d = 2 and a width of 50. Then x0 = 20.6 and left = 20, right =
        // ceil (60.3 × 2) = 121, so the image is 101 device pixels wide.
        const auto x0 = x * d, y0 = y * d;
        const auto left = (int) std::floor (x0), top = (int) std::floor (y0);
        const auto right = (int) std::ceil ((x + (float) source.getWidth()) * d);
        const auto bottom = (int) std::ceil ((y + (float) source.getHeight()) * d);

        // The last two arguments are how far the layer starts inside its first device pixel (0.6
        // in the example), which gives the edge pixels their partial cover.
        cache.image = orv::areaAveraged (source, right - left, bottom - top, d, d, x0 - (float) left, y0 - (float) top);
        cache.origin = { left, top };
    }

    // One cache pixel onto one device pixel: a copy and blend, no resampling.
    void blit (juce::Graphics& g, const DeviceImage& cache, float ps)
    {
        // The origin is in device pixels. Scaling by 1 / ps turns it into component units, so each
        // cache pixel falls on exactly one device pixel.
        if (cache.image.isValid())
            g.drawImageTransformed (cache.image, juce::AffineTransform::translation ((float) cache.origin.x, (float) cache.origin.y)
                                                     .scaled (1.0f / ps));
    }

    // Draws a device-resolution copy where the transform t would have put its full-size source.
    void drawCopy (juce::Graphics& g, const juce::Image& copy, const juce::Image& source, const juce::AffineTransform& t)
    {
        // The scale maps copy pixels onto source pixel units, and t then places the result where
        // it would place the full-size source.
        if (copy.isValid() && source.isValid())
            g.drawImageTransformed (copy, juce::AffineTransform::scale ((float) source.getWidth() / (float) copy.getWidth(),
                                                                        (float) source.getHeight() / (float) copy.getHeight())
                                              .followedBy (t));
    }
}

//==============================================================================
void OrvPanel::paint (juce::Graphics& g)
{
    // k is component pixels per artwork pixel, ps is device pixels per component pixel, and pw ×
    // ph is the component's size in device pixels.
    const auto k = artworkScale();
    const auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto d = k * ps;   // device pixels per artwork pixel
    const auto pw = juce::jmax (1, juce::roundToInt ((float) getWidth() * ps));
    const auto ph = juce::jmax (1, juce::roundToInt ((float) getHeight() * ps));

    // 1. The photograph, area-averaged once per device size and then copied one to one.
    if (! panelCache.isValid() || panelCache.getWidth() != pw || panelCache.getHeight() != ph)
        panelCache = orv::areaAveraged (panelImage, pw, ph, (float) pw / kArtworkWidth, (float) ph / kArtworkHeight);

    // The cache is pw × ph, so the 1 / ps scale lays it exactly over the component.
    g.drawImageTransformed (panelCache, juce::AffineTransform::scale (1.0f / ps));
    // This is set after the one-to-one copy; the needles and parts drawn later are transformed at
    // arbitrary angles and scales.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Refreshes the layer's cache, sets the opacity and copies the layer. The opacity stays set
    // afterwards, so callers reset it.
    auto drawLayer = [&] (LightLayer layer, const juce::Image& image, layout::Rect place, float opacity)
    {
        updateLayer (layerCaches[(size_t) layer], image, place.x, place.y, d);
        g.setOpacity (opacity);
        blit (g, layerCaches[(size_t) layer], ps);
    };

    // 2. The lit chassis, through its own device-resolution cache at whole device pixels.
    if (glow > 0.002f)
    {
        // The chassis is sized with the same device-per-artwork ratios as the photograph, so it
        // lines up with it at any window size.
        const auto sx = (float) pw / kArtworkWidth;
        const auto sy = (float) ph / kArtworkHeight;
        const auto& area = layout::kChassisLit;
        const auto cw = juce::jmax (1, juce::roundToInt (sx * area.w));
        const auto ch = juce::jmax (1, juce::roundToInt (sy * area.h));

        if (! chassisCache.isValid() || chassisCache.getWidth() != cw || chassisCache.getHeight() != ch)
            chassisCache = orv::areaAveraged (chassisLit, cw, ch, (float) cw / area.w, (float) ch / area.h);

        g.setOpacity (glow);
        // The position is rounded to whole device pixels, so the copy lands on the device grid
        // without resampling.
        g.drawImageTransformed (chassisCache, juce::AffineTransform::translation (std::round (sx * area.x), std::round (sy * area.y))
                                                  .scaled (1.0f / ps));
        g.setOpacity (1.0f);
    }

    // Below this level the lit layers are too faint to draw.
    const auto lit = powerLevel > 0.002f;

    // 3. Lit meter faces.
    if (lit)
    {
        drawLayer (upperFace, faceLit[0], layout::kFaceLit[0], powerLevel);
        drawLayer (lowerFace, faceLit[1], layout::kFaceLit[1], powerLevel);
    }

    // drawLayer left the opacity at powerLevel; this reset keeps the needles opaque.
    g.setOpacity (1.0f);

    // 4. The needles, between the faces and the glasses.
    for (size_t i = 0; i < 2; ++i)
    {
        // The saved state undoes this meter's clip before the next meter and before the glasses.
        const juce::Graphics::ScopedSaveState saved (g);
        const auto& window = layout::kMeterWindow[i];

        g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (window.x * k), juce::roundToInt (window.y * k),
                                                  juce::roundToInt (window.w * k), juce::roundToInt (window.h * k)));

        // This is the same sum of spring angle and mechanical zero that tick uses to work out the
        // needle's repaint area.
        const auto theta = radians (needleAngle[i] + drawnZero[i]);
        const auto direction = juce::Point<float> (std::cos (theta), std::sin (theta));
        const auto pivot = layout::toJuce (layout::kMeterPivot[i]) * k;
        const auto inner = pivot + direction * (layout::kNeedleInner * k);
        const auto outer = pivot + direction * (layout::kNeedleOuter * k);
        const auto offset = layout::toJuce (layout::kNeedleShadowOffset) * k;

        // The translucent shadow goes down first, shifted by the shadow offset, so the needle sits
        // on top of it.
        g.setColour (juce::Colour (0x473d290a));
        g.drawLine ({ inner + offset, outer + offset }, layout::kNeedleShadowWidth * k);

        juce::Path needle;
        needle.startNewSubPath (inner);
        needle.lineTo (outer);
        g.setColour (juce::Colour (0xff17130f));
        g.strokePath (needle, juce::PathStrokeType (layout::kNeedleWidth * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 5. Glasses, blooms and the pilot lamp.
    drawLayer (upperGlass, glass[0], layout::kGlass[0], 1.0f);

    if (lit)
    {
        // The bloom fades in with the power level, up to kBloomOpacity at full power.
        drawLayer (upperBloom, bloom[0], layout::kBloom[0], layout::kBloomOpacity * powerLevel);
        g.setOpacity (1.0f);
    }

    drawLayer (lowerGlass, glass[1], layout::kGlass[1], 1.0f);

    if (lit)
    {
        drawLayer (lowerBloom, bloom[1], layout::kBloom[1], layout::kBloomOpacity * powerLevel);
        g.setOpacity (1.0f);

        // flicker never exceeds 1, so the lamp's opacity is the power level dimmed by the flicker;
        // jmin also caps it at 1.
        drawLayer (lamp, lampOn, layout::kLamp, juce::jmin (powerLevel * flicker, 1.0f));
        g.setOpacity (1.0f);
    }

    // 6. The parts whose box meets the area being painted.
    const auto artwork = juce::AffineTransform::scale (k);

    // Parts are drawn after the glasses and lamp, so they sit over everything except the tooltip.
    for (auto& part : parts)
    {
        const auto box = (part.box() * k).getSmallestIntegerContainer();

        // Only parts whose rounded-out box meets the clip are drawn, so a repaint of one part's
        // box leaves parts outside it undrawn.
        if (g.clipRegionIntersects (box))
            drawPart (g, part, artwork);
    }

    // 7. The held part's tooltip.
    if (activePart != nullptr)
    {
        const auto& part = *activePart;
        const auto text = part.name + ":  " + part.parameter->getCurrentValueAsText();
        // The text is 15 at k = 0.32 and scales with k, but never goes below 11.
        const auto font = orv::compat::makeFont (juce::jmax (15.0f * k / 0.32f, 11.0f));
        const auto width = orv::compat::stringWidth (font, text) + 20.0f;
        const auto height = font.getHeight() + 10.0f;

        // The box is centred over the part and sits 6 px above its hit circle. If that would leave
        // the component, it is pushed back inside bounds inset by 4 px.
        const auto box = juce::Rectangle<float> (part.centreX * k - width / 2.0f,
                                                 part.centreY * k - part.hitRadius * k - height - 6.0f,
                                                 width, height)
                             .constrainedWithin (getLocalBounds().toFloat().reduced (4.0f));

        // The area is kept with a 4 px margin for tick, which repaints it on every tick while a
        // part is held and clears it once released.
        tooltipArea = box.expanded (4.0f);

        g.setColour (juce::Colour (0xe6141110));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (juce::Colour (0x80d9c9a0));
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
        g.setColour (juce::Colour (0xfff0e6cf));
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}

// Empties every cache, so the next paint rebuilds each one from its full-size source.
void OrvPanel::dropCaches()
{
    panelCache = {};
    chassisCache = {};
    layerCaches = {};

    for (auto& part : parts)
    {
        part.scaledStatic = {};
        part.scaledImage = {};
        part.scaledShadow = {};
        part.scaledFrames.clear();
        // A scale of −1 is never within the tolerance of a real scale, so updatePartSources
        // remakes the sources.
        part.cachedScale = -1.0f;
        part.drawn = {};
    }
}

//==============================================================================
void OrvPanel::drawPart (juce::Graphics& g, Part& part, const juce::AffineTransform& t)
{
    // t is the artwork transform, a uniform scale; the part comes from its device-resolution
    // image, remade only when its angle or the scale changed.
    const auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    // t is a uniform scale, so mat00 is k, and d is device pixels per artwork pixel.
    const auto d = t.mat00 * ps;

    // A part on its way to a new angle shows each angle once: drawing it straight from its
    // device-resolution sources costs less than rendering an image of it and copying that.
    const auto moving = part.angle != part.targetAngle() || part.velocity != 0.0f;

    // A moving part that has not yet been drawn at this angle is rendered directly. Otherwise
    // partImage reuses or remakes the cached image and it is copied.
    if (moving && part.drawn.angle != part.angle)
    {
        // This must run before renderPart, which reads the scaled sources.
        updatePartSources (part, d);
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (1.0f / ps));   // the sources are in device pixels
        renderPart (g, part, t.scaled (ps));
        return;
    }

    blit (g, partImage (part, d), ps);
}

void OrvPanel::updatePartSources (Part& part, float d)
{
    // The sources at device resolution, made again whenever the device scale moves.
    switch (part.kind)
    {
        case PartKind::Knob:
        case PartKind::Switch:
        {
            // q is source pixels per artwork pixel, the image width over twice pivotX. For
            // example, a 200 px image with pivotX 50 gives q = 2, and at d = 0.8, s = 0.4. Without
            // a pivot, s falls back to d.
            const auto q = part.pivotX > 0.0f ? (float) part.image.getWidth() / (2.0f * part.pivotX) : 0.0f;
            const auto s = q > 0.0f ? d / q : d;

            // The tolerance stops float noise from remaking the images.
            if (std::abs (part.cachedScale - s) > 0.0001f)
            {
                part.scaledImage = makeScaledCopy (part.image, s);

                if (part.kind == PartKind::Knob)
                    part.scaledStatic = makeScaledCopy (part.staticImage, s);
                else
                    part.scaledShadow = makeScaledCopy (part.shadow, d);   // one shadow pixel per artwork pixel

                part.cachedScale = s;
                // Bumping the generation makes partImage redraw the part even if its angle and d
                // are unchanged.
                ++part.cacheGeneration;
            }

            break;
        }

        case PartKind::Trim:
        {
            const auto n = part.frames != nullptr ? part.frames->size() : 0;
            const auto fw = n > 0 ? (float) part.frames->front().getWidth() : 0.0f;
            // s maps frame pixels to device pixels. For example, tileSize 40, a frame 160 px wide
            // and d = 0.8 give s = 0.2.
            const auto s = fw > 0.0f ? d * (float) part.tileSize / fw : d;

            // The frames are also remade when the frame count changes, so the index into
            // scaledFrames stays within range.
            if (std::abs (part.cachedScale - s) > 0.0001f || part.scaledFrames.size() != n)
            {
                // These start as empty images; renderPart fills each one at cachedScale when that
                // frame is first drawn.
                part.scaledFrames.assign (n, {});   // each frame is made when first shown
                part.cachedScale = s;
                ++part.cacheGeneration;
            }

            break;
        }
    }

}

const DeviceImage& OrvPanel::partImage (Part& part, float d)
{
    updatePartSources (part, d);
    auto& drawn = part.drawn;

    // The cached image is reused only if the scale, the angle and the source generation all match.
    if (drawn.scale == d && drawn.angle == part.angle && drawn.generation == part.cacheGeneration)
        return drawn;

    // The part's box in device pixels, rounded out. Its integer top-left becomes the image's
    // origin for blit.
    const auto box = (part.box() * d).getSmallestIntegerContainer();
    drawn = {};
    // A cleared ARGB image, at least 1×1, so the area outside the part stays transparent.
    drawn.image = juce::Image (juce::Image::ARGB, juce::jmax (1, box.getWidth()), juce::jmax (1, box.getHeight()), true);
    drawn.origin = box.getPosition();
    drawn.scale = d;
    drawn.angle = part.angle;
    drawn.generation = part.cacheGeneration;

    juce::Graphics cg (drawn.image);
    // The translation moves the box's top-left to the image's (0, 0); blit later puts it back at
    // origin.
    renderPart (cg, part, juce::AffineTransform::scale (d).translated ((float) -box.getX(), (float) -box.getY()));
    return drawn;
}

void OrvPanel::renderPart (juce::Graphics& g, Part& part, const juce::AffineTransform& t)
{
    // The rotation is relative to the angle at which the source image was drawn.
    const auto r = radians (part.angle - part.imageAngle);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    switch (part.kind)
    {
        case PartKind::Knob:
        {
            // The sources are already at device size: the static layer is only placed, the
            // rotating one only turned.
            const auto w = (float) part.scaledStatic.getWidth();
            const auto h = (float) part.scaledStatic.getHeight();
            const auto centre = juce::Point<float> (part.centreX, part.centreY).transformedBy (t);

            if (part.staticImage.isValid() && part.scaledStatic.isValid())
                g.drawImageTransformed (part.scaledStatic, juce::AffineTransform::translation (centre.x - w / 2.0f, centre.y - h / 2.0f));

            if (part.image.isValid() && part.scaledImage.isValid())
                g.drawImageTransformed (part.scaledImage, juce::AffineTransform::translation (-w / 2.0f, -h / 2.0f)
                                                              .rotated (r)
                                                              .translated (centre));
            break;
        }

        case PartKind::Switch:
        {
            // q is worked out as in updatePartSources, from the full-size image.
            const auto q = part.pivotX > 0.0f ? (float) part.image.getWidth() / (2.0f * part.pivotX) : 0.0f;
            const auto margin = (float) part.margin;

            // The shadow is turned about the pivot, moved in by its margin, and shifted by
            // kSwitchShadowOffset in artwork units.
            drawCopy (g, part.scaledShadow, part.shadow,
                      juce::AffineTransform::translation (-(part.pivotX + margin), -(part.pivotY + margin))
                          .rotated (r)
                          .translated (part.centreX + layout::kSwitchShadowOffset.x, part.centreY + layout::kSwitchShadowOffset.y)
                          .followedBy (t));

            // pivotX × q is the pivot in source pixels. Moving it to the origin and scaling by 1 /
            // q gives artwork units for the rotation and placement.
            if (q > 0.0f)
                drawCopy (g, part.scaledImage, part.image,
                          juce::AffineTransform::translation (-part.pivotX * q, -part.pivotY * q)
                              .scaled (1.0f / q)
                              .rotated (r)
                              .translated (part.centreX, part.centreY)
                              .followedBy (t));
            break;
        }

        case PartKind::Trim:
        {
            if (part.frames == nullptr || part.frames->empty())
                break;

            const auto& frames = *part.frames;
            const auto a = part.angle + part.phase;
            // For example, a = 200 wraps to 20.
            const auto wrapped = a - 180.0f * std::floor (a / 180.0f);   // a slot looks the same after half a turn
            const auto n = (int) frames.size();
            const auto step = 180.0f / (float) n;
            // With 12 frames, step = 15; wrapped = 20 gives frame i = 1.
            const auto i = juce::jlimit (0, n - 1, (int) std::floor (wrapped / step));
            const auto fw = (float) frames.front().getWidth();

            if (fw <= 0.0f)
                break;

            // sc maps frame pixels onto the tile's size in artwork pixels.
            const auto sc = (float) part.tileSize / fw;

            // Frame j shows the slot turned by j steps; turning it back by that much puts the
            // slot at the wanted angle.
            auto drawFrame = [&] (int j)
            {
                // j % n makes frame i + 1 wrap to frame 0 past the last frame.
                const auto index = (size_t) (j % n);
                auto& copy = part.scaledFrames[index];

                if (! copy.isValid())
                    copy = makeScaledCopy (frames[index], part.cachedScale);

                // In the example, frame 1 is turned by 20 − 15 = 5 degrees and frame 2 by −10, so
                // both show the slot at 20.
                drawCopy (g, copy, frames[index], juce::AffineTransform::translation (-fw / 2.0f, -fw / 2.0f)
                                                      .rotated (radians (wrapped - (float) j * step))
                                                      .scaled (sc)
                                                      .translated (part.centreX, part.centreY)
                                                      .followedBy (t));
            };

            g.setOpacity (1.0f);
            drawFrame (i);

            // Fade in the next frame, turned back so that both show the slot at the same angle.
            const auto f = juce::jlimit (0.0f, 1.0f, wrapped / step - (float) i);

            if (f > 0.002f)
            {
                g.setOpacity (f);
                drawFrame (i + 1);
                g.setOpacity (1.0f);
            }

            break;
        }
    }
}
