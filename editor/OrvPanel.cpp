/*
 * Builds the faceplate's controls from embedded images and layout tables, and turns pointer and
 * wheel input on them into parameter changes. The constructor loads the images, cuts sprite sheets
 * into frames, and fills parts with knobs, pointer switches and trims, each starting at the angle
 * its parameter asks for. The input handlers divide component positions by artworkScale to get
 * artwork pixels, pick the nearest part with partAt, and change it through setValue, which clamps
 * the value and copies it to a linked partner. A press opens gestures that stay open until mouseUp
 * or releaseHeldPart, while double-click and wheel edits open and close their own gestures around
 * a single change.
 */
#include "OrvPanel.h"

#include "PluginProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
    juce::Image loadImage (const char* data, int size)
    {
        // Goes through JUCE's image cache, so loading the same embedded data again reuses the
        // decoded image.
        return juce::ImageCache::getFromMemory (data, size);
    }

    // An embedded image by its resource name, as the layout names it.
    juce::Image loadNamed (const juce::String& resourceName)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
        // An unknown resource name yields an empty juce::Image instead of failing.
        return data != nullptr ? loadImage (data, size) : juce::Image();
    }

    // Square frames, row by row from the top-left corner; they share the sheet's pixels.
    std::vector<juce::Image> cutSheet (const juce::Image& sheet, int side, int perRow, int count)
    {
        std::vector<juce::Image> frames;
        frames.reserve ((size_t) count);

        // Frame i has its top-left at column i % perRow and row i / perRow. For example, side 64,
        // perRow 8 and i 10 give a top-left of (128, 64).
        for (int i = 0; i < count; ++i)
            frames.push_back (sheet.getClippedImage ({ side * (i % perRow), side * (i / perRow), side, side }));

        return frames;
    }

    float clampToRange (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        // Clamps only and does not snap to the range's interval. For a range of 0..10, -2 becomes
        // 0, 12 becomes 10, and 4.3 passes unchanged.
        return value < range.start ? range.start : juce::jmin (value, range.end);
    }

    void setRealValue (juce::RangedAudioParameter& parameter, float value)
    {
        // setValue only stores the value, so listeners such as the host are told by hand, with the
        // same normalised value.
        const auto normalised = parameter.convertTo0to1 (value);
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised);
    }
}

//==============================================================================
float Part::realValue() const
{
    // The stored value is normalised, so it is mapped back through the parameter's range.
    return parameter->convertFrom0to1 (parameter->getValue());
}

float Part::targetAngle() const
{
    const auto& range = parameter->getNormalisableRange();
    const auto v = realValue();

    if (stepped)
    {
        if (detents.isEmpty())
            return 0.0f;

        // The value's offset from the range start, rounded and clamped, picks the detent. For a
        // range of 0..11 with 12 detents, a value of 4.6 gives index 5.
        const auto k = juce::jlimit (0, detents.size() - 1, juce::roundToInt (v - range.start));
        return detents[k];
    }

    // Linear between the sweep ends. For a range of 0..10 and a sweep of -135..135, a value of 2.5
    // gives -135 + 270 * 0.25 = -67.5.
    return sweepStart + (sweepEnd - sweepStart) * (v - range.start) / (range.end - range.start);
}

float Part::halfSize() const
{
    switch (kind)
    {
        case PartKind::Knob:    return pivotX * 1.5f;
        // A switch also reserves its shadow margin, since the shadow is drawn around the pointer.
        case PartKind::Switch:  return pivotX * 1.5f + (float) margin;
        case PartKind::Trim:    return (float) tileSize * 0.6f;
    }

    // Reached only when kind holds a value outside the three enumerators.
    return 0.0f;
}

juce::Rectangle<float> Part::box() const
{
    // For a knob with pivotX 100, half is 158, so the box is a 316-pixel square centred on the
    // part.
    const auto half = halfSize() + 8.0f;
    return { centreX - half, centreY - half, half * 2.0f, half * 2.0f };
}

//==============================================================================
OrvPanel::OrvPanel (OrvProcessor& p)
    : processor (p)
{
    panelImage = loadImage (BinaryData::panel_jpg, BinaryData::panel_jpgSize);
    knobBig = loadImage (BinaryData::knob_big_png, BinaryData::knob_big_pngSize);
    knobStatic = loadImage (BinaryData::knob_big_static_png, BinaryData::knob_big_static_pngSize);
    lampOn = loadImage (BinaryData::lamp_on_png, BinaryData::lamp_on_pngSize);
    chassisLit = loadImage (BinaryData::chassis_lit_png, BinaryData::chassis_lit_pngSize);
    glass = { loadImage (BinaryData::glass0_png, BinaryData::glass0_pngSize),
              loadImage (BinaryData::glass1_png, BinaryData::glass1_pngSize) };
    faceLit = { loadImage (BinaryData::face_lit0_png, BinaryData::face_lit0_pngSize),
                loadImage (BinaryData::face_lit1_png, BinaryData::face_lit1_pngSize) };
    bloom = { loadImage (BinaryData::bloom0_png, BinaryData::bloom0_pngSize),
              loadImage (BinaryData::bloom1_png, BinaryData::bloom1_pngSize) };

    // The resource name is the sheet's image name with "_png" appended before lookup.
    auto cutSheetOf = [] (const layout::SheetGeometry& sheet)
    {
        return cutSheet (loadNamed (juce::String (sheet.image) + "_png"), sheet.side, sheet.perRow, sheet.count);
    };

    // Trims keep pointers to these three vectors, so the vectors are filled before any trim is
    // made and must not be reassigned while parts exist.
    frontFrames = cutSheetOf (layout::kSheets[layout::frontSheet]);
    meterFrames = cutSheetOf (layout::kSheets[layout::meterSheet]);
    brassFrames = cutSheetOf (layout::kSheets[layout::brassSheet]);

    auto& state = processor.parameterState;

    // Each part looks its parameter up by ID in the processor's parameter state.
    auto startPart = [&state] (PartKind kind, const char* id, const char* name)
    {
        Part part;
        part.kind = kind;
        part.parameter = state.getParameter (id);
        part.name = juce::String (name);
        return part;
    };

    // A picture whose top-left sits at (x, y), turning about (px, py) within it.
    auto placeImage = [] (Part& part, float x, float y, float px, float py, float imgAngle)
    {
        part.imageX = x;
        part.imageY = y;
        part.pivotX = px;
        part.pivotY = py;
        part.imageAngle = imgAngle;
        // The part's centre, used for hit-testing and its box, is the image's top-left plus the
        // pivot.
        part.centreX = x + px;
        part.centreY = y + py;
    };

    auto addKnob = [this, &startPart, &placeImage] (const char* id, float x, float y, float px, float py, float imgAngle,
                                                    bool isStepped, const char* name)
    {
        auto part = startPart (PartKind::Knob, id, name);
        part.image = knobBig;
        part.staticImage = knobStatic;
        placeImage (part, x, y, px, py, imgAngle);
        part.hitRadius = layout::kKnobHitRadius;

        // A stepped knob gets kInputSteps detent angles from the layout, while a continuous knob
        // sweeps between the threshold limits.
        if (isStepped)
        {
            part.stepped = true;

            for (int k = 0; k < layout::kInputSteps; ++k)
                part.detents.add (layout::inputDetent (k));
        }
        else
        {
            part.sweepStart = layout::kThresholdStart;
            part.sweepEnd = layout::kThresholdEnd;
        }

        parts.push_back (part);
    };

    auto addSwitch = [this, &startPart, &placeImage] (const char* id, const juce::Image& pointer, const juce::Image& pointerShadow,
                                                      float x, float y, float px, float py, float imgAngle,
                                                      const juce::Array<float>& positions, float radius, int shadowMargin,
                                                      const char* name)
    {
        auto part = startPart (PartKind::Switch, id, name);
        part.stepped = true;
        part.margin = shadowMargin;
        part.image = pointer;
        part.shadow = pointerShadow;
        placeImage (part, x, y, px, py, imgAngle);
        // The detent angles are copied into the part; the switch's value indexes them in
        // targetAngle.
        part.detents = positions;
        part.hitRadius = radius;
        parts.push_back (part);
    };

    auto addTrim = [this, &startPart] (const char* id, std::vector<juce::Image>& frameList, int tile,
                                       float cx, float cy, float slotPhase, float radius, const char* name)
    {
        auto part = startPart (PartKind::Trim, id, name);
        part.frames = &frameList;
        part.tileSize = tile;
        part.centreX = cx;
        part.centreY = cy;
        part.phase = slotPhase;
        part.hitRadius = radius;
        part.sweepStart = layout::kTrimSweepStart;
        part.sweepEnd = layout::kTrimSweepEnd;
        parts.push_back (part);
    };

    // activePart and the trims' frame pointers point into storage, so parts must not reallocate
    // after construction; the reserve covers the parts added below if the tables hold no more than
    // 19.
    parts.reserve (19);

    for (const auto& k : layout::kKnobs)
        addKnob (k.id, k.imageX, k.imageY, layout::kKnobPivot, layout::kKnobPivot, layout::kKnobImageAngle, k.stepped, k.name);

    auto addSwitchOf = [&addSwitch] (const layout::SwitchGeometry& s)
    {
        addSwitch (s.id, loadNamed (juce::String (s.image) + "_png"), loadNamed (juce::String (s.shadow) + "_png"),
                   s.imageX, s.imageY, s.pivotX, s.pivotY, s.imageAngle,
                   juce::Array<float> (s.detents, s.numDetents), s.hitRadius, s.margin, s.name);
    };

    // The power switch is created last, after the trims.
    for (size_t i = 0; i < layout::kSwitches.size(); ++i)
        if (i != layout::kPowerSwitch)
            addSwitchOf (layout::kSwitches[i]);

    for (const auto& t : layout::kTrims)
    {
        // Any sheet that is neither front nor meter falls through to the brass frames.
        auto& frameList = t.sheet == layout::frontSheet ? frontFrames : t.sheet == layout::meterSheet ? meterFrames : brassFrames;
        addTrim (t.id, frameList, t.tile, t.x, t.y, t.phase, t.hitRadius(), t.name);
    }

    addSwitchOf (layout::kSwitches[layout::kPowerSwitch]);

    // Every part starts at its target angle, so nothing is left to settle when the panel opens.
    for (auto& part : parts)
        part.angle = part.targetAngle();

    needleAngle = { layout::kNeedleRest, layout::kNeedleRest };
    // Power counts as on above 0.5, so the level starts at exactly 0 or 1.
    powerLevel = state.getRawParameterValue ("power")->load() > 0.5f ? 1.0f : 0.0f;

    const auto w = juce::jlimit (0.0f, 1.0f, processor.meters.warmUp.load());
    // Warm-up is eased by smoothstep w²(3 − 2w) and mapped into 0.2..1, then scaled by power. For
    // example, w 0.5 gives 0.2 + 0.8 * 0.5 = 0.6, and power off gives 0.
    glow = (0.2f + 0.8f * w * w * (3.0f - 2.0f * w)) * powerLevel;

    // Tells JUCE the panel fills its whole bounds, so nothing behind it is painted.
    setOpaque (true);
}

OrvPanel::~OrvPanel()
{
    // A window closed while a part is held never sees the release: close the gestures that
    // the press opened, or the host would keep those parameters "being edited".
    releaseHeldPart();
}

//==============================================================================
juce::RangedAudioParameter* OrvPanel::partnerOf (const Part& part) const
{
    // With link below 0.5, no part has a partner.
    if (processor.parameterState.getRawParameterValue ("link")->load() < 0.5f)
        return nullptr;

    // Either ID of a pair returns the other, so linking works from both channels.
    static const std::array<std::pair<const char*, const char*>, 3> pairs { { { "inL", "inR" },
                                                                               { "thL", "thR" },
                                                                               { "tcL", "tcR" } } };
    const auto id = part.parameter->getParameterID();

    for (const auto& pair : pairs)
    {
        if (id == pair.first)
            return processor.parameterState.getParameter (pair.second);

        if (id == pair.second)
            return processor.parameterState.getParameter (pair.first);
    }

    return nullptr;
}

void OrvPanel::setValue (Part& part, float value)
{
    // The partner gets the same real value clamped to its own range, not the same normalised
    // value.
    const auto clamped = clampToRange (*part.parameter, value);
    setRealValue (*part.parameter, clamped);

    if (auto* partner = partnerOf (part))
        setRealValue (*partner, clampToRange (*partner, clamped));
}

Part* OrvPanel::partAt (juce::Point<float> p)
{
    Part* hit = nullptr;
    auto best = 1.0e9f;

    for (auto& part : parts)
    {
        // The nearest centre wins, but only inside that part's own hit radius. The strict < keeps
        // the earlier part in parts when two are at equal distance.
        const auto d = std::hypot (part.centreX - p.x, part.centreY - p.y);

        if (d < best && d < part.hitRadius)
        {
            best = d;
            hit = &part;
        }
    }

    return hit;
}

void OrvPanel::repaintArtwork (juce::Rectangle<float> area)
{
    const auto s = artworkScale();
    // For example, scale 0.5 maps (100, 100, 31, 31) to (50, 50, 15.5, 15.5), which repaints (48,
    // 48, 20, 20) after rounding and growing.
    const auto scaled = juce::Rectangle<float> (area.getX() * s, area.getY() * s, area.getWidth() * s, area.getHeight() * s);
    repaint (scaled.getSmallestIntegerContainer().expanded (2));
}

void OrvPanel::resized()
{
    // Only the panel cache is cleared on resize; the other cached images are left as they are.
    panelCache = juce::Image();
}

//==============================================================================
juce::RangedAudioParameter* OrvPanel::beginGestures (Part& part)
{
    // Counted per parameter: a part or partner already in a gesture (held by the mouse, or
    // in a program change) keeps that one gesture, and this edit goes inside it.
    processor.gestures.begin (*part.parameter);
    // The partner is returned so that the matching endGestures closes this same parameter, even if
    // link changes before the edit ends.
    auto* partner = partnerOf (part);

    if (partner != nullptr)
        processor.gestures.begin (*partner);

    return partner;
}

void OrvPanel::endGestures (Part& part, juce::RangedAudioParameter* partner)
{
    processor.gestures.end (*part.parameter);

    if (partner != nullptr)
        processor.gestures.end (*partner);
}

bool OrvPanel::heldBy (const juce::MouseInputSource& source) const
{
    // Compared as sources, not by index: a finger, a pen and the mouse may share an index.
    return activeSource.has_value() && *activeSource == source;
}

void OrvPanel::releaseHeldPart()
{
    if (activePart == nullptr)
        return;

    // Gestures are closed before the held state is cleared, using the partner saved at the press.
    endGestures (*activePart, partnerInGesture);
    partnerInGesture = nullptr;
    activePart = nullptr;
    activeSource.reset();
}

void OrvPanel::mouseMove (const juce::MouseEvent& e)
{
    // Hover shows the pointing-hand cursor only over a part that partAt would pick.
    const auto overPart = partAt (e.position / artworkScale()) != nullptr;
    setMouseCursor (overPart ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor) : juce::MouseCursor());
}

void OrvPanel::mouseDown (const juce::MouseEvent& e)
{
    // One part is held at a time. A press by another pointer (a second finger or a pen) while
    // it is held does nothing; a new press by the holding pointer means its release was lost.
    if (activePart != nullptr)
    {
        if (! heldBy (e.source))
            return;

        releaseHeldPart();
    }

    // A press that hits no part leaves nothing held and opens no gestures.
    auto* part = partAt (e.position / artworkScale());

    if (part == nullptr)
        return;

    activePart = part;
    activeSource = e.source;
    // Dragging is measured from the press, so each drag event sets start value plus total offset
    // instead of adding to the last value.
    dragStartValue = part->realValue();
    dragMoved = false;

    partnerInGesture = beginGestures (*part);
    // Repaints the part's box grown by 300 artwork pixels on every side.
    repaintArtwork (part->box().expanded (300.0f));
}

void OrvPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (activePart == nullptr || ! heldBy (e.source))
        return;

    auto& part = *activePart;
    // Upward movement is positive and is rounded to whole pixels.
    const auto dy = -juce::roundToInt (e.position.y - e.mouseDownPosition.y);

    // More than 3 pixels of travel counts as a drag, and it stays counted for the whole press,
    // which suppresses the click-advance in mouseUp.
    if (std::abs (dy) > 3)
        dragMoved = true;

    if (part.stepped)
    {
        // Parts with 7 or more detents take 9 pixels per step, others 22. For example, 40 pixels
        // up with 12 detents gives round(4.44) = 4 steps above the start value.
        const auto pixelsPerStep = part.detents.size() >= 7 ? 9.0f : 22.0f;
        const auto steps = std::round ((float) dy / pixelsPerStep);
        setValue (part, dragStartValue + steps);
        return;
    }

    const auto& range = part.parameter->getNormalisableRange();
    // The full range spans 260 pixels, or 900 with shift. For a range of 0..10, 52 pixels adds 2.
    const auto pixelsForRange = e.mods.isShiftDown() ? 900.0f : 260.0f;
    setValue (part, dragStartValue + (range.end - range.start) * (float) dy / pixelsForRange);
}

void OrvPanel::mouseUp (const juce::MouseEvent& e)
{
    if (activePart == nullptr || ! heldBy (e.source))
        return;

    auto& part = *activePart;

    // A click without movement advances a small switch to its next position, wrapping round.
    // The release that ends a double-click does not: the double-click has just put the switch
    // back to its default, and advancing it again would leave it anywhere but there.
    if (! dragMoved && e.getNumberOfClicks() < 2 && part.kind == PartKind::Switch && part.detents.size() <= 3)
    {
        const auto v = part.realValue();
        // With 3 detents, a value of 1 moves to 2, and 2 wraps to 0 because 3 > 2.
        setValue (part, v + 1.0f > (float) (part.detents.size() - 1) ? 0.0f : v + 1.0f);
    }

    // Releasing comes after the advance, so that change falls inside the gesture opened by the
    // press.
    releaseHeldPart();
}

void OrvPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* part = partAt (e.position / artworkScale());

    if (part == nullptr)
        return;

    // The double-click opens and closes its own gestures around the reset, so it is reported even
    // when no part is held.
    auto* partner = beginGestures (*part);
    setValue (*part, part->parameter->convertFrom0to1 (part->parameter->getDefaultValue()));
    endGestures (*part, partner);
}

void OrvPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* part = partAt (e.position / artworkScale());

    if (part == nullptr)
        return;

    // Horizontal and vertical wheel movement both turn the part, and a reversed wheel is flipped
    // back.
    auto d = wheel.deltaX + wheel.deltaY;

    if (wheel.isReversed)
        d = -d;

    // Negligible deltas return before any gesture is opened, so no empty gesture reaches the host.
    if (std::abs (d) < 0.0001f)
        return;

    auto* partner = beginGestures (*part);

    const auto v = part->realValue();

    if (part->stepped)
    {
        // A stepped part moves one unit per wheel event, however large the delta.
        setValue (*part, d > 0.0f ? v + 1.0f : v - 1.0f);
    }
    else
    {
        const auto& range = part->parameter->getNormalisableRange();
        const auto fine = e.mods.isShiftDown() ? 0.2f : 1.0f;
        // One unit of delta moves a quarter of the range, or a fifth of that with shift. For a
        // range of 0..10, d 0.1 adds 0.25, or 0.05 with shift.
        setValue (*part, v + (range.end - range.start) * d * 0.25f * fine);
    }

    endGestures (*part, partner);
}
