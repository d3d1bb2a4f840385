#include "OrvPanel.h"

#include "JuceCompat.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
    constexpr float kArtworkWidth = 3795.0f;
    constexpr float kArtworkHeight = 2590.0f;

    float radians (float degrees)
    {
        return degrees * (juce::MathConstants<float>::pi / 180.0f);
    }

    struct Meter
    {
        juce::Rectangle<float> window;
        juce::Point<float> pivot;
    };

    const std::array<Meter, 2> kMeters { { { { 755.0f, 285.0f, 475.0f, 286.25f }, { 989.25f, 685.5f } },
                                           { { 755.0f, 1037.5f, 475.0f, 286.25f }, { 989.25f, 1438.0f } } } };
}

//==============================================================================
void OrvPanel::paint (juce::Graphics& g)
{
    const auto k = artworkScale();
    const auto artwork = juce::AffineTransform::scale (k);
    const auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pw = juce::jmax (1, juce::roundToInt ((float) getWidth() * ps));
    const auto ph = juce::jmax (1, juce::roundToInt ((float) getHeight() * ps));

    // 1. The photograph, resampled once per device size and then copied one to one.
    if (! panelCache.isValid() || panelCache.getWidth() != pw || panelCache.getHeight() != ph)
    {
        panelCache = juce::Image (juce::Image::RGB, pw, ph, false);
        juce::Graphics cg (panelCache);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        cg.drawImageTransformed (panelImage, juce::AffineTransform::scale ((float) pw / kArtworkWidth, (float) ph / kArtworkHeight));
    }

    g.drawImageTransformed (panelCache, juce::AffineTransform::scale (1.0f / ps));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    auto drawLayer = [&g, &artwork] (const juce::Image& image, float x, float y, float opacity)
    {
        g.setOpacity (opacity);
        g.drawImageTransformed (image, juce::AffineTransform::translation (x, y).followedBy (artwork));
    };

    // 2. The lit chassis, through its own device-resolution cache at whole device pixels.
    if (glow > 0.002f)
    {
        const auto sx = (float) pw / kArtworkWidth;
        const auto sy = (float) ph / kArtworkHeight;
        const auto cw = juce::jmax (1, juce::roundToInt (sx * 3135.0f));
        const auto ch = juce::jmax (1, juce::roundToInt (sy * 880.0f));

        if (! chassisCache.isValid() || chassisCache.getWidth() != cw || chassisCache.getHeight() != ch)
        {
            chassisCache = juce::Image (juce::Image::RGB, cw, ch, false);
            juce::Graphics cg (chassisCache);
            cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            cg.drawImageTransformed (chassisLit, juce::AffineTransform::scale ((float) cw / 3135.0f, (float) ch / 880.0f));
        }

        g.setOpacity (glow);
        g.drawImageTransformed (chassisCache, juce::AffineTransform::translation (std::round (sx * 330.0f), std::round (sy * 1650.0f))
                                                  .scaled (1.0f / ps));
        g.setOpacity (1.0f);
    }

    const auto lit = powerLevel > 0.002f;

    // 3. Lit meter faces.
    if (lit)
    {
        drawLayer (faceLit[0], 740.0f, 250.0f, powerLevel);
        drawLayer (faceLit[1], 740.0f, 1002.0f, powerLevel);
    }

    g.setOpacity (1.0f);

    // 4. The needles, between the faces and the glasses.
    for (size_t i = 0; i < 2; ++i)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto& meter = kMeters[i];

        g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (meter.window.getX() * k), juce::roundToInt (meter.window.getY() * k),
                                                  juce::roundToInt (meter.window.getWidth() * k), juce::roundToInt (meter.window.getHeight() * k)));

        const auto theta = radians (needleAngle[i] + drawnZero[i]);
        const auto direction = juce::Point<float> (std::cos (theta), std::sin (theta));
        const auto pivot = meter.pivot * k;
        const auto inner = pivot + direction * (137.5f * k);
        const auto outer = pivot + direction * (302.5f * k);
        const auto offset = juce::Point<float> (3.75f * k, 5.0f * k);

        g.setColour (juce::Colour (0x473d290a));
        g.drawLine ({ inner + offset, outer + offset }, 6.0375f * k);

        juce::Path needle;
        needle.startNewSubPath (inner);
        needle.lineTo (outer);
        g.setColour (juce::Colour (0xff17130f));
        g.strokePath (needle, juce::PathStrokeType (5.25f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 5. Glasses, blooms and the pilot lamp.
    drawLayer (glass[0], 745.0f, 260.0f, 1.0f);

    if (lit)
    {
        drawLayer (bloom[0], 660.0f, 170.0f, 0.78f * powerLevel);
        g.setOpacity (1.0f);
    }

    drawLayer (glass[1], 745.0f, 1012.0f, 1.0f);

    if (lit)
    {
        drawLayer (bloom[1], 660.0f, 922.0f, 0.78f * powerLevel);
        g.setOpacity (1.0f);

        drawLayer (lampOn, 308.0f, 464.0f, juce::jmin (powerLevel * flicker, 1.0f));
        g.setOpacity (1.0f);
    }

    // 6. The parts whose box meets the area being painted.
    for (auto& part : parts)
    {
        const auto box = (part.box() * k).getSmallestIntegerContainer();

        if (g.clipRegionIntersects (box))
            drawPart (g, part, artwork);
    }

    // 7. The held part's tooltip.
    if (activePart != nullptr)
    {
        const auto& part = *activePart;
        const auto text = part.name + ":  " + part.parameter->getCurrentValueAsText();
        const auto font = orv::compat::makeFont (juce::jmax (15.0f * k / 0.32f, 11.0f));
        const auto width = orv::compat::stringWidth (font, text) + 20.0f;
        const auto height = font.getHeight() + 10.0f;

        const auto box = juce::Rectangle<float> (part.centreX * k - width / 2.0f,
                                                 part.centreY * k - part.hitRadius * k - height - 6.0f,
                                                 width, height)
                             .constrainedWithin (getLocalBounds().toFloat().reduced (4.0f));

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

//==============================================================================
void OrvPanel::drawPart (juce::Graphics& g, Part& part, const juce::AffineTransform& t)
{
    const auto k = artworkScale();
    const auto r = radians (part.angle - part.imageAngle);

    auto makeScaledCopy = [] (const juce::Image& source, float scale)
    {
        if (! source.isValid())
            return juce::Image (juce::Image::ARGB, 1, 1, true);

        const auto w = juce::jmax (1, juce::roundToInt ((float) source.getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt ((float) source.getHeight() * scale));

        juce::Image copy (juce::Image::ARGB, w, h, true);
        juce::Graphics cg (copy);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        cg.drawImageTransformed (source, juce::AffineTransform::scale ((float) w / (float) source.getWidth(),
                                                                       (float) h / (float) source.getHeight()));
        return copy;
    };

    switch (part.kind)
    {
        case PartKind::Knob:
        {
            const auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
            const auto q = (float) part.image.getWidth() / (2.0f * part.pivotX);
            const auto s = q > 0.0f ? ps * k / q : ps * k;

            if (std::abs (part.cachedScale - s) > 0.0001f)
            {
                part.scaledStatic = makeScaledCopy (part.staticImage, s);
                part.scaledImage = makeScaledCopy (part.image, s);
                part.cachedScale = s;
            }

            const auto w = (float) part.scaledStatic.getWidth();
            const auto h = (float) part.scaledStatic.getHeight();
            const auto centre = juce::Point<float> (part.centreX * k, part.centreY * k);

            if (part.scaledStatic.isValid())
                g.drawImageTransformed (part.scaledStatic, juce::AffineTransform::scale (1.0f / ps)
                                                               .translated (centre.x - w / (2.0f * ps), centre.y - h / (2.0f * ps)));

            if (part.scaledImage.isValid())
                g.drawImageTransformed (part.scaledImage, juce::AffineTransform::translation (-w / 2.0f, -h / 2.0f)
                                                              .scaled (1.0f / ps)
                                                              .rotated (r)
                                                              .translated (centre));
            break;
        }

        case PartKind::Switch:
        {
            const auto q = part.pivotX > 0.0f ? (float) part.image.getWidth() / (2.0f * part.pivotX) : 0.0f;
            const auto margin = (float) part.margin;

            if (part.shadow.isValid())
                g.drawImageTransformed (part.shadow, juce::AffineTransform::translation (-(part.pivotX + margin), -(part.pivotY + margin))
                                                         .rotated (r)
                                                         .translated (part.centreX + 3.0f, part.centreY + 5.0f)
                                                         .followedBy (t));

            if (part.image.isValid() && q > 0.0f)
                g.drawImageTransformed (part.image, juce::AffineTransform::translation (-part.pivotX * q, -part.pivotY * q)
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
            const auto wrapped = a - 180.0f * std::floor (a / 180.0f);   // a slot looks the same after half a turn
            const auto n = (int) frames.size();
            const auto step = 180.0f / (float) n;
            const auto i = juce::jlimit (0, n - 1, (int) std::floor (wrapped / step));
            const auto fw = (float) frames.front().getWidth();

            if (fw <= 0.0f)
                break;

            const auto sc = (float) part.tileSize / fw;

            // Frame j shows the slot turned by j steps; turning it back by that much puts the
            // slot at the wanted angle.
            auto drawFrame = [&] (int j)
            {
                g.drawImageTransformed (frames[(size_t) (j % n)], juce::AffineTransform::translation (-fw / 2.0f, -fw / 2.0f)
                                                                      .rotated (radians (wrapped - (float) j * step))
                                                                    .scaled (sc)
                                                                    .translated (part.centreX, part.centreY)
                                                                    .followedBy (t));
            };

            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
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
