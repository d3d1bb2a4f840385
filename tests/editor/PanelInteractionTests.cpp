/*
 * Exercises the faceplate panel through the fixture's shared processor and panel: the order and
 * geometry of its nineteen parts against the layout tables, hit testing, and the way presses,
 * drags, clicks, double-clicks and wheel turns become parameter values. Most tests set the
 * parameters they read with setReal first, so every case starts from known values, and then read
 * them back with real. Gesture bracketing is checked with GestureLog, which counts begins, ends
 * and value changes per parameter ID. Link tests cover the left/right partner that follows a held
 * part, and the panel-lifetime tests cover gestures closed by destroying a panel mid-hold.
 */
#include "EditorTestSupport.h"

using namespace orvtest;

namespace
{
    // Adds press-drag-release helpers on top of the fixture; all positions here are component
    // pixels from centreOf, not artwork coordinates.
    class PanelInteraction : public PanelFixture
    {
    protected:
        // Press on the part, drag through the given upward distances (component pixels),
        // release at the last one.
        void drag (const char* id, std::initializer_list<float> upward, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
        {
            // Every drag and the release report this same down position, so the panel measures
            // each event from the press rather than from the previous event, which is why the case
            // of 5, 100 then 4 px ends where 4 px alone would.
            const auto down = centreOf (id);
            auto last = down;
            panel.mouseDown (mouseEvent (panel, down, down, mods));

            for (auto dy : upward)
            {
                // A positive distance moves up, toward smaller y; a negative one moves down.
                last = down - juce::Point<float> (0.0f, dy);
                panel.mouseDrag (mouseEvent (panel, last, down, mods));
            }

            // The release lands on the last drag position, or on the press point itself when the
            // list is empty.
            panel.mouseUp (mouseEvent (panel, last, down, mods));
        }

        // An empty list sends no drag event at all, so this is a press and release at the same
        // point, the case the small switches treat as a click.
        void click (const char* id)     { drag (id, {}); }
    };
}

//==============================================================================
TEST_F (PanelInteraction, HasTheNineteenPartsInOrderWithTheirGeometry)
{
    // The expected creation order also fixes indices used elsewhere: parts[2] is thL, and parts[0]
    // and parts[1] are the two input knobs moved in the hit-test test.
    const char* order[] = { "inL", "inR", "thL", "thR", "metL", "metR", "tcL", "tcR", "agc", "zeroL", "balL",
                            "zeroR", "balR", "vuzL", "vuzR", "bplus", "dcL", "dcR", "power" };
    // ASSERT stops the test here, so the loop below never indexes past a shorter part list.
    ASSERT_EQ (panel.parts.size(), 19u);

    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ (panel.parts[i].parameter->getParameterID(), juce::String (order[i]));

    EXPECT_EQ (part ("dcL").name, juce::String ("Left-Lat D.C. Threshold"));
    // Each trim refers to one of these three frame sheets, matched by the sheet index in the trim
    // table further down.
    EXPECT_EQ (panel.frontFrames.size(), 36u);
    EXPECT_EQ (panel.meterFrames.size(), 36u);
    EXPECT_EQ (panel.brassFrames.size(), 90u);

    // The stepped parts have one detent per position of their parameter.
    for (auto& p : panel.parts)
    {
        // For a stepped part the detent count is the span of its range plus one, e.g. a range of 0
        // to 20 gives 21 detents and 0 to 5 gives 6.
        if (p.stepped)
        {
            const auto& range = p.parameter->getNormalisableRange();
            EXPECT_EQ (p.detents.size(), juce::roundToInt (range.end - range.start) + 1) << p.parameter->getParameterID();
        }
    }

    EXPECT_EQ (part ("inR").detents.size(), 21);
    EXPECT_EQ (part ("tcR").detents.size(), 6);

    // The power switch's box has the smaller margin: half-side 1.5 x pivot + 15 + 8.
    EXPECT_EQ (part ("power").margin, 15);
    // The other switches keep the larger margin of 24.
    EXPECT_EQ (part ("metR").margin, 24);
    // A box is a square whose half-side is 1.5 times pivotX plus the margin plus 8, so its width
    // is twice that.
    EXPECT_FLOAT_EQ (part ("power").box().getWidth(), 2.0f * (1.5f * part ("power").pivotX + 15.0f + 8.0f));
    EXPECT_FLOAT_EQ (part ("agc").box().getWidth(), 2.0f * (1.5f * part ("agc").pivotX + 24.0f + 8.0f));
}

// The editor places its parts by the same table that the artwork is drawn from.
TEST_F (PanelInteraction, PartsSitWhereTheLayoutPutsThem)
{
    // Each knob's fields must equal its layout entry; the pivot, image angle, hit radius and image
    // size are shared constants for all knobs.
    for (const auto& k : layout::kKnobs)
    {
        SCOPED_TRACE (k.id);
        const auto& p = part (k.id);
        EXPECT_EQ (p.kind, PartKind::Knob);
        EXPECT_EQ (p.name, juce::String (k.name));
        EXPECT_EQ (p.centreX, k.centre().x);
        EXPECT_EQ (p.centreY, k.centre().y);
        EXPECT_EQ (p.imageX, k.imageX);
        EXPECT_EQ (p.imageY, k.imageY);
        EXPECT_EQ (p.pivotX, layout::kKnobPivot);
        EXPECT_EQ (p.imageAngle, layout::kKnobImageAngle);
        EXPECT_EQ (p.hitRadius, layout::kKnobHitRadius);
        EXPECT_EQ (p.stepped, k.stepped);
        EXPECT_EQ (p.image.getWidth(), layout::kKnobImageSize);
        // A stepped knob is checked at its eleventh detent against layout::inputDetent, a smooth
        // one at its sweep end against kThresholdEnd.
        EXPECT_EQ (p.stepped ? p.detents[10] : p.sweepEnd, p.stepped ? layout::inputDetent (10) : layout::kThresholdEnd);
    }

    for (const auto& s : layout::kSwitches)
    {
        SCOPED_TRACE (s.id);
        const auto& p = part (s.id);
        EXPECT_EQ (p.kind, PartKind::Switch);
        EXPECT_EQ (p.name, juce::String (s.name));
        EXPECT_EQ (p.centreX, s.centre().x);
        EXPECT_EQ (p.centreY, s.centre().y);
        EXPECT_EQ (p.pivotX, s.pivotX);
        EXPECT_EQ (p.pivotY, s.pivotY);
        EXPECT_EQ (p.imageAngle, s.imageAngle);
        EXPECT_EQ (p.hitRadius, s.hitRadius);
        EXPECT_EQ (p.margin, s.margin);
        EXPECT_EQ (p.image.getWidth(), s.imageSize);
        EXPECT_EQ (p.shadow.getWidth(), s.shadowSize);
        ASSERT_EQ (p.detents.size(), s.numDetents);

        for (int i = 0; i < s.numDetents; ++i)
            EXPECT_EQ (p.detents[i], s.detents[i]);
    }

    // Indexed by each trim's sheet number; trims are compared by the address of the vector they
    // point at, so a trim that held its own copy of the frames would fail.
    const std::vector<juce::Image>* frameLists[] { &panel.frontFrames, &panel.meterFrames, &panel.brassFrames };

    for (const auto& t : layout::kTrims)
    {
        SCOPED_TRACE (t.id);
        const auto& p = part (t.id);
        EXPECT_EQ (p.kind, PartKind::Trim);
        EXPECT_EQ (p.name, juce::String (t.name));
        EXPECT_EQ (p.centreX, t.x);
        EXPECT_EQ (p.centreY, t.y);
        EXPECT_EQ (p.tileSize, t.tile);
        EXPECT_EQ (p.phase, t.phase);
        EXPECT_EQ (p.hitRadius, t.hitRadius());
        EXPECT_EQ (p.frames, frameLists[t.sheet]);
        // The first frame's width must match the side of the sheet it came from.
        EXPECT_EQ (p.frames->front().getWidth(), layout::kSheets[(size_t) t.sheet].side);
    }

    // The scale is the window width of 1518 divided by the artwork width, and maps artwork
    // coordinates to component pixels.
    EXPECT_EQ (panel.artworkScale(), 1518.0f / (float) layout::kArtworkWidth);
}

TEST_F (PanelInteraction, TargetAnglesFollowTheValues)
{
    // Angles are in degrees. thL runs from 123 at 0 to 420.6 at 10, 29.76 per unit, so 5 gives
    // 271.8; inL runs from -239 at 0 to 59 at 20, 14.9 per position, so 10 gives -90.
    struct Case { const char* id; float value; float angle; };
    const Case cases[] = {
        { "inL", 0.0f, -239.0f }, { "inL", 10.0f, -90.0f }, { "inL", 20.0f, 59.0f },
        { "thL", 0.0f, 123.0f }, { "thL", 5.0f, 271.8f }, { "thL", 10.0f, 420.6f },
        { "balR", -1.0f, -150.0f }, { "balR", 0.0f, 0.0f }, { "balR", 1.0f, 150.0f },
        { "power", 1.0f, -50.0f }, { "power", 0.0f, -130.0f },
        { "metL", 1.0f, -88.6f }, { "tcR", 5.0f, -11.1f }, { "agc", 1.0f, -73.0f },
    };

    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.value);
        // targetAngle is read straight after setReal, so it follows the parameter value rather
        // than any animated angle.
        EXPECT_NEAR (part (c.id).targetAngle(), c.angle, 1.0e-3f) << c.id << " at " << c.value;
    }
}

TEST_F (PanelInteraction, HitTestIsStrictAndPrefersTheNearestThenTheFirst)
{
    // partAt takes artwork coordinates, unlike the component-pixel events. A point 184.9 above the
    // inL centre hits and one 185 above misses, so the edge of the hit circle itself counts as
    // outside.
    const auto& in = part ("inL");
    EXPECT_EQ (panel.partAt ({ in.centreX, in.centreY - 184.9f }), &in);
    EXPECT_EQ (panel.partAt ({ in.centreX, in.centreY - 185.0f }), nullptr);
    EXPECT_EQ (panel.partAt ({ 1800.0f, 1000.0f }), nullptr);   // between parts

    // Two overlapping circles: the nearer centre wins, and on equal distances the part created first.
    auto& first = panel.parts[0];
    auto& second = panel.parts[1];
    // Moving the second part 200 to the right makes the two hit circles overlap; the point 100 to
    // the right is equally far from both and must pick the first part, while 99 and 101 pick the
    // nearer one.
    second.centreX = first.centreX + 200.0f;
    second.centreY = first.centreY;

    EXPECT_EQ (panel.partAt ({ first.centreX + 100.0f, first.centreY }), &first);
    EXPECT_EQ (panel.partAt ({ first.centreX + 101.0f, first.centreY }), &second);
    EXPECT_EQ (panel.partAt ({ first.centreX + 99.0f, first.centreY }), &first);
}

TEST_F (PanelInteraction, APressBetweenPartsDoesNothing)
{
    GestureLog gestures (processor);
    // The artwork point lies between parts; scaling it gives the component pixel to press.
    const auto down = juce::Point<float> (1800.0f, 1000.0f) * panel.artworkScale();

    panel.mouseDown (mouseEvent (panel, down));
    panel.mouseDrag (mouseEvent (panel, down - juce::Point<float> (0.0f, 200.0f), down));
    panel.mouseUp (mouseEvent (panel, down - juce::Point<float> (0.0f, 200.0f), down));

    EXPECT_EQ (panel.activePart, nullptr);
    EXPECT_EQ (gestures.totalBegins(), 0);

    // Every shown angle must still equal its target, so the press and drag moved nothing.
    for (const auto& p : panel.parts)
        EXPECT_EQ (p.angle, p.targetAngle());
}

TEST_F (PanelInteraction, DragsMoveInStepsAndScaleWithShift)
{
    // For thL an unshifted drag moves one unit per 26 px and a shifted one per 90 px; e.g. 90 px
    // unshifted gives 5 + 90 / 26, about 8.4615, and the 400 px case stops at the range end of 10.
    struct Case { const char* id; std::initializer_list<float> upward; bool shift; float expected; };
    const Case cases[] = {
        { "inL", { 4.0f }, false, 10.0f },
        { "inL", { 5.0f }, false, 11.0f },
        { "inL", { 45.0f }, false, 15.0f },
        { "inL", { -14.0f }, false, 8.0f },
        { "inL", { 5.0f, 100.0f, 4.0f }, false, 10.0f },   // each event counts the whole distance afresh
        { "thL", { 26.0f }, false, 6.0f },
        { "thL", { 26.0f }, true, 5.0f + 26.0f / 90.0f },
        { "thL", { 90.0f }, true, 6.0f },
        { "thL", { 90.0f }, false, 8.4615383f },
        { "thL", { 400.0f }, false, 10.0f },                // held at the end of the range
        { "thL", { 400.0f, 26.0f }, false, 6.0f },          // and follows again on the way back
        { "thL", { 400.0f, 0.0f }, false, 5.0f },           // back at the press height: the press value
        { "balL", { -130.0f }, false, -1.0f },
        { "metL", { 10.0f }, false, 1.0f },
        { "metL", { 11.0f }, false, 2.0f },
        { "tcL", { 22.0f }, false, 2.0f },
        { "tcL", { -33.0f }, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // All five parameters are reset for each case, since the cases share one processor and
        // each drag leaves its value behind.
        setReal (processor, "inL", 10.0f);
        setReal (processor, "thL", 5.0f);
        setReal (processor, "balL", 0.0f);
        setReal (processor, "metL", 1.0f);
        setReal (processor, "tcL", 1.0f);

        drag (c.id, c.upward, c.shift ? shiftHeld() : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        // The message names the last upward distance of the case, the one the release used.
        EXPECT_NEAR (real (processor, c.id), c.expected, 1.0e-4f) << c.id << " after " << *(c.upward.end() - 1) << " px";
    }
}

TEST_F (PanelInteraction, ClicksAdvanceSmallSwitchesAndWrap)
{
    // metL and metR have three positions, so a click from 2 wraps to 0; agc and power toggle
    // between 0 and 1.
    struct Case { const char* id; float before; std::initializer_list<float> upward; float after; };
    const Case cases[] = {
        { "metL", 0.0f, {}, 1.0f },
        { "metL", 2.0f, {}, 0.0f },              // wraps from the last position to the first
        { "metR", 1.0f, { 3.0f, 0.0f }, 2.0f },  // 3 px is still a click
        { "metR", 1.0f, { 4.0f, 0.0f }, 1.0f },  // 4 px is a drag: no advance
        { "agc", 0.0f, {}, 1.0f },
        { "agc", 1.0f, {}, 0.0f },
        { "power", 1.0f, {}, 0.0f },
        { "power", 0.0f, {}, 1.0f },
        { "tcL", 3.0f, {}, 3.0f },               // the six-position switches ignore clicks
        { "inL", 7.0f, {}, 7.0f },
        { "thR", 2.5f, {}, 2.5f },
        { "zeroL", 0.25f, {}, 0.25f },
    };

    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.before);
        drag (c.id, c.upward);
        EXPECT_NEAR (real (processor, c.id), c.after, 1.0e-5f) << c.id << " from " << c.before;
    }
}

TEST_F (PanelInteraction, DoubleClickReturnsToTheDefault)
{
    // Each case moves a part off its default first, so a double-click that did nothing would fail.
    struct Case { const char* id; float moved; float defaultValue; };
    const Case cases[] = { { "thL", 8.0f, 5.0f }, { "inR", 3.0f, 10.0f }, { "tcR", 5.0f, 1.0f },
                           { "metL", 2.0f, 1.0f }, { "power", 0.0f, 1.0f }, { "zeroR", -0.6f, 0.0f } };

    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.moved);
        GestureLog gestures (processor);
        // The double-click must open and close exactly one gesture on the touched part.
        panel.mouseDoubleClick (mouseEvent (panel, centreOf (c.id), centreOf (c.id), {}, 2));

        EXPECT_NEAR (real (processor, c.id), c.defaultValue, 1.0e-5f) << c.id;
        EXPECT_EQ (gestures.begins (c.id), 1) << c.id;
        EXPECT_TRUE (gestures.balanced()) << c.id;
    }

    // A double-click between parts; no expectation follows it, only that the call completes.
    panel.mouseDoubleClick (mouseEvent (panel, juce::Point<float> (1800.0f, 1000.0f) * panel.artworkScale()));
}

TEST_F (PanelInteraction, DoubleClickOnASmallSwitchEndsAtItsDefault)
{
    // JUCE delivers the second click of a double-click as press, release, then double-click,
    // the last two carrying two clicks. A small switch must end at its default, not one
    // position past it; other parts end at their default too.
    struct Case { const char* id; float before; float defaultValue; };
    const Case cases[] = { { "power", 0.0f, 1.0f }, { "power", 1.0f, 1.0f }, { "metL", 0.0f, 1.0f },
                           { "metR", 2.0f, 1.0f }, { "agc", 1.0f, 0.0f }, { "tcL", 4.0f, 1.0f },
                           { "thL", 8.0f, 5.0f }, { "inR", 3.0f, 10.0f } };

    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.before);
        GestureLog gestures (processor);
        const auto at = centreOf (c.id);

        // This press-release-press-release-double-click sequence mirrors what JUCE sends for a
        // double-click; the second pair carries a click count of 2.
        panel.mouseDown (mouseEvent (panel, at, at, {}, 1));
        panel.mouseUp (mouseEvent (panel, at, at, {}, 1));
        panel.mouseDown (mouseEvent (panel, at, at, {}, 2));
        panel.mouseUp (mouseEvent (panel, at, at, {}, 2));
        panel.mouseDoubleClick (mouseEvent (panel, at, at, {}, 2));

        EXPECT_NEAR (real (processor, c.id), c.defaultValue, 1.0e-5f) << c.id << " from " << c.before;
        // Each of the two press-release pairs and the double-click brings its own gesture, and
        // GestureLog must see them closed in turn.
        EXPECT_EQ (gestures.begins (c.id), 3) << c.id;   // two clicks and the double-click, one after another
        EXPECT_TRUE (gestures.balanced()) << c.id;
        EXPECT_EQ (panel.activePart, nullptr);
    }
}

TEST_F (PanelInteraction, WheelStepsAndDeltas)
{
    // A stepped part moves one position per wheel event whatever the delta, thL moves one unit
    // (0.2 with shift), and balR moves 0.2; a reversed wheel flips the sign before it is applied.
    struct Case { const char* id; float before; float delta; bool reversed; bool shift; float after; };
    const Case cases[] = {
        { "inL", 10.0f, 0.01f, false, false, 11.0f },   // one position per event, whatever the delta
        { "inL", 10.0f, 5.0f, false, false, 11.0f },
        { "inL", 10.0f, -0.3f, false, false, 9.0f },
        { "inL", 10.0f, 0.3f, true, false, 9.0f },      // reversed wheels turn the other way
        { "inL", 20.0f, 1.0f, false, false, 20.0f },
        { "tcL", 1.0f, 0.2f, false, false, 2.0f },
        { "thL", 5.0f, 0.4f, false, false, 6.0f },
        { "thL", 5.0f, 0.4f, false, true, 5.2f },
        { "thL", 5.0f, -0.4f, false, false, 4.0f },
        { "thL", 5.0f, 0.00009f, false, false, 5.0f },  // too small to count
        { "balR", 0.0f, 0.4f, false, false, 0.2f },
    };

    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.before);
        GestureLog gestures (processor);
        auto e = mouseEvent (panel, centreOf (c.id), centreOf (c.id), c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
        panel.mouseWheelMove (e, wheel (c.delta, c.reversed));

        EXPECT_NEAR (real (processor, c.id), c.after, 1.0e-5f) << c.id << " delta " << c.delta;
        // A delta below 0.0001 opens no gesture; the inL case already at 20 still opens one even
        // though the value cannot rise.
        EXPECT_EQ (gestures.begins (c.id), std::abs (c.delta) < 0.0001f ? 0 : 1) << c.id;
        EXPECT_TRUE (gestures.balanced());
    }

    // Both axes count together.
    setReal (processor, "thL", 5.0f);
    // Two deltas of 0.2 on the two axes still raise thL by a full unit, the same as any single
    // non-negligible event.
    panel.mouseWheelMove (mouseEvent (panel, centreOf ("thL")), wheel (0.2f, false, 0.2f));
    EXPECT_NEAR (real (processor, "thL"), 6.0f, 1.0e-5f);
}

TEST_F (PanelInteraction, LinkedPartnerFollowsOnlyWithLinkOn)
{
    struct Case { bool link; const char* id; const char* partner; };
    const Case cases[] = { { true, "tcL", "tcR" }, { false, "tcL", "tcR" }, { true, "thR", "thL" },
                           { true, "inR", "inL" }, { true, "metL", "metR" } };

    for (const auto& c : cases)
    {
        setReal (processor, "link", c.link ? 1.0f : 0.0f);
        setReal (processor, c.id, 1.0f);
        setReal (processor, c.partner, 1.0f);
        // metL has no partner that follows it, so with link on metR must stay at 1 and get no
        // gesture.
        const auto partnerLinks = juce::String (c.id) != "metL";

        GestureLog gestures (processor);
        drag (c.id, { 44.0f });

        const auto moved = real (processor, c.id);
        EXPECT_GT (moved, 1.0f) << c.id;
        // The partner must hold exactly the dragged part's value, not one computed separately.
        EXPECT_EQ (real (processor, c.partner), c.link && partnerLinks ? moved : 1.0f) << c.id << " link " << c.link;
        EXPECT_EQ (gestures.begins (c.partner), c.link && partnerLinks ? 1 : 0) << c.id;
        EXPECT_EQ (gestures.begins (c.id), 1);
        EXPECT_TRUE (gestures.balanced());
    }

    // A double-click with link on brings both thresholds to the touched one's default.
    setReal (processor, "link", 1.0f);
    setReal (processor, "thL", 9.0f);
    setReal (processor, "thR", 2.0f);
    panel.mouseDoubleClick (mouseEvent (panel, centreOf ("thL"), centreOf ("thL"), {}, 2));
    EXPECT_FLOAT_EQ (real (processor, "thL"), 5.0f);
    EXPECT_FLOAT_EQ (real (processor, "thR"), 5.0f);
}

TEST_F (PanelInteraction, PartnerValuesAreClampedToTheirOwnRange)
{
    setReal (processor, "link", 1.0f);
    // setValue clamps to each parameter's own range: 40 becomes 20 on both inputs, and -3 becomes
    // 0 on both thresholds.
    panel.setValue (part ("inL"), 40.0f);
    EXPECT_EQ (real (processor, "inL"), 20.0f);
    EXPECT_EQ (real (processor, "inR"), 20.0f);

    panel.setValue (part ("thR"), -3.0f);
    EXPECT_EQ (real (processor, "thR"), 0.0f);
    EXPECT_EQ (real (processor, "thL"), 0.0f);
}

TEST_F (PanelInteraction, GesturesOpenAtThePressAndCloseAtTheRelease)
{
    setReal (processor, "link", 1.0f);
    GestureLog gestures (processor);
    const auto down = centreOf ("thL");

    panel.mouseDown (mouseEvent (panel, down));
    EXPECT_EQ (panel.activePart, &part ("thL"));
    EXPECT_EQ (gestures.begins ("thL"), 1);
    EXPECT_EQ (gestures.begins ("thR"), 1);
    EXPECT_EQ (gestures.ends ("thL"), 0);

    // Switching link off mid-drag: the partner stops following but its gesture still closes.
    setReal (processor, "link", 0.0f);
    // 26 px moves thL one unit to 6, while thR stays at 5 because link is already off.
    panel.mouseDrag (mouseEvent (panel, down - juce::Point<float> (0.0f, 26.0f), down));
    EXPECT_FLOAT_EQ (real (processor, "thL"), 6.0f);
    EXPECT_FLOAT_EQ (real (processor, "thR"), 5.0f);

    panel.mouseUp (mouseEvent (panel, down - juce::Point<float> (0.0f, 26.0f), down));
    EXPECT_EQ (gestures.ends ("thL"), 1);
    EXPECT_EQ (gestures.ends ("thR"), 1);
    EXPECT_EQ (panel.activePart, nullptr);
    // Releasing must also clear the partner pointer, even though the partner stopped following
    // mid-drag.
    EXPECT_EQ (panel.partnerInGesture, nullptr);
    EXPECT_TRUE (gestures.balanced());

    // The drag sets the value on every event, even when it does not change.
    GestureLog more (processor);
    // Three drag events that return the same value must still send three value changes.
    drag ("thR", { 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (more.changes ("thR"), 3);
}

TEST_F (PanelInteraction, AWheelTurnWhileHoldingAPartWritesInsideTheHeldGestures)
{
    setReal (processor, "link", 1.0f);
    GestureLog gestures (processor);
    const auto down = centreOf ("tcL");

    panel.mouseDown (mouseEvent (panel, down));
    // The wheel event arrives while tcL is held, so it writes into the open gestures of tcL and
    // tcR and must not begin or end any.
    panel.mouseWheelMove (mouseEvent (panel, down), wheel (1.0f));
    EXPECT_FLOAT_EQ (real (processor, "tcR"), real (processor, "tcL"));
    EXPECT_EQ (gestures.begins ("tcL"), 1);
    EXPECT_EQ (gestures.begins ("tcR"), 1);
    EXPECT_EQ (gestures.ends ("tcL"), 0);
    EXPECT_EQ (gestures.ends ("tcR"), 0);

    panel.mouseUp (mouseEvent (panel, down));
    EXPECT_EQ (gestures.ends ("tcL"), 1);
    EXPECT_EQ (gestures.ends ("tcR"), 1);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (PanelInteraction, ClosingWhileAPartIsHeldEndsItsGestures)
{
    setReal (processor, "link", 1.0f);
    GestureLog gestures (processor);

    {
        // This panel is destroyed at the closing brace while inR is still held, so its destruction
        // has to end both open gestures.
        OrvPanel doomed (processor);
        doomed.setBounds (0, 0, 1518, 1036);
        const auto down = centreOf ("inR");
        // The fixture's centreOf gives the same component pixels here because this panel gets the
        // same 1518 by 1036 bounds.
        doomed.mouseDown (mouseEvent (doomed, down));
        doomed.mouseDrag (mouseEvent (doomed, down - juce::Point<float> (0.0f, 20.0f), down));
        EXPECT_EQ (gestures.begins ("inR"), 1);
        EXPECT_EQ (gestures.begins ("inL"), 1);
        EXPECT_EQ (gestures.ends ("inR"), 0);
    }

    EXPECT_EQ (gestures.ends ("inR"), 1);
    EXPECT_EQ (gestures.ends ("inL"), 1);
    EXPECT_TRUE (gestures.balanced());

    // A faceplate closed with nothing held closes nothing.
    GestureLog idle (processor);
    { OrvPanel unused (processor); }
    // Destroying a panel with nothing held must send no gesture at all.
    EXPECT_EQ (idle.totalBegins(), 0);
    EXPECT_TRUE (idle.balanced());
}

TEST_F (PanelInteraction, PointerCursorOverParts)
{
    panel.mouseMove (mouseEvent (panel, centreOf ("agc")));
    // Over a part the cursor is a pointing hand; between parts it falls back to the default
    // cursor.
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    panel.mouseMove (mouseEvent (panel, juce::Point<float> (1800.0f, 1000.0f) * panel.artworkScale()));
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor());
}

TEST_F (PanelInteraction, ThePressRepaintsThePartWithRoomForItsTooltip)
{
    RepaintLog log;
    // The RepaintLog owns the panel and records the areas it repaints; both get the same bounds so
    // the recorded areas line up with the log's own bounds.
    auto& held = log.hold (std::make_unique<OrvPanel> (processor));
    held.setBounds (0, 0, 1518, 1036);
    log.setBounds (0, 0, 1518, 1036);

    const auto& p = held.parts[2];   // thL
    // Multiplying the artwork centre by 0.4 gives the component pixel to press.
    held.mouseDown (mouseEvent (held, juce::Point<float> (p.centreX, p.centreY) * 0.4f));

    // Box half-side 273 + 8 + 300 around (2579.141, 506.252), at 0.4, rounded out and grown by 2.
    EXPECT_TRUE (log.hasAbout (juce::Rectangle<int> (797, -32, 470, 469).getIntersection (log.getLocalBounds())));
    held.mouseUp (mouseEvent (held, juce::Point<float> (p.centreX, p.centreY) * 0.4f));
}
