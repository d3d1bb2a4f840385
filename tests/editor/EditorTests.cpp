/*
 * Tests the editor window: its size when opened from the processor's stored scale, its child
 * layout, resizing by dragging the corner grip, the fading percentage badge, the timer that drives
 * faceplate and strip, and how held gestures end when it closes. The helpers open an editor at a
 * chosen scale, build grip mouse events in the grip's own coordinates and take whole-window
 * snapshots at scale 1. Badge timing is made repeatable by replacing the editor's clockMs with a
 * lambda over a local 'now' that each test moves by hand. Most pixel checks compare snapshots of
 * the same editor before and after a change rather than fixed colours.
 */
#include "EditorTestSupport.h"

#include "JuceCompat.h"

using namespace orvtest;

namespace
{
    std::unique_ptr<OrvEditor> openAt (OrvProcessor& processor, float scale)
    {
        // The scale must be set before construction: the editor reads editorScale while it is
        // built, and it may write back a rounded or clamped value.
        processor.editorScale = scale;
        return std::make_unique<OrvEditor> (processor);
    }

    // A drag on the grip, given in the editor's coordinates, converted into the grip's own at
    // the moment of the event (the grip moves as the window grows).
    void gripEvent (OrvEditor& editor, juce::Point<float> down, juce::Point<float> now, bool release = false)
    {
        auto& tab = editor.tab;
        const auto offset = tab.getPosition().toFloat();
        const auto e = mouseEvent (tab, now - offset, down - offset);

        // A release wins regardless of position; otherwise a press is recognised by zero movement
        // from the down point, so a drag sequence has to begin with now == down.
        if (release)
            tab.mouseUp (e);
        else if (now == down)
            tab.mouseDown (e);
        else
            tab.mouseDrag (e);
    }

    void dragGrip (OrvEditor& editor, juce::Point<float> movement)
    {
        // Press at the grip's centre, drag once by the whole movement, then release at the same
        // spot, so the result depends only on the total movement from the press.
        const auto down = editor.tab.getBounds().getCentre().toFloat();
        gripEvent (editor, down, down);
        gripEvent (editor, down, down + movement);
        gripEvent (editor, down, down + movement, true);
    }

    // The window height that keeps the faceplate-over-strip aspect ratio at a given width.
    int heightFor (float width)
    {
        // Rounded to nearest, so a width and this height match the constrainer's fixed aspect
        // ratio.
        return juce::roundToInt (width * (float) layout::kWindowHeight / (float) layout::kArtworkWidth);
    }

    juce::Image snapshot (OrvEditor& editor)
    {
        // Scale 1 keeps snapshot pixel coordinates equal to the editor's component coordinates.
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
}

//==============================================================================
TEST (EditorWindow, OpensAtTheStoredScaleWithinItsLimits)
{
    // Width is round(1518 × scale) clamped to 759..3036, e.g. 0.7 gives 1062.6 → 1063, and the
    // stored scale is rewritten as 1063 / 1518; a clamp down to the maximum stores 2.0. The strip
    // below the faceplate is 68 px tall at 100 % and scales with the window, and the 26 px grip
    // sits in the bottom-right corner.
    struct Case { float scale; int width; int height; int panelHeight; float storedScale; };
    const Case cases[] = {
        { 0.7f, 1063, 773, 725, 1063.0f / 1518.0f },
        { 1.0f, 1518, 1104, 1036, 1.0f },
        { 0.5f, 759, 552, 518, 0.5f },
        { 2.0f, 3036, 2208, 2072, 2.0f },
        { 0.3f, 759, 552, 518, 0.3f },   // already at its minimum size: no resize, nothing stored
        { 2.5f, 3036, 2208, 2072, 2.0f },
    };

    for (const auto& c : cases)
    {
        OrvProcessor processor;
        auto editor = openAt (processor, c.scale);

        EXPECT_EQ (editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << c.scale;
        EXPECT_EQ (editor->panel->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.panelHeight)) << c.scale;
        EXPECT_EQ (editor->bar->getBounds(), juce::Rectangle<int> (0, c.panelHeight, c.width, c.height - c.panelHeight)) << c.scale;
        EXPECT_EQ (editor->tab.getBounds(), juce::Rectangle<int> (c.width - 26, c.height - 26, 26, 26)) << c.scale;
        EXPECT_FLOAT_EQ (processor.editorScale, c.storedScale) << c.scale;
        EXPECT_EQ (editor->badgeOpacity (juce::Time::getMillisecondCounterHiRes()), 0.0f) << "no badge at open";
    }
}

TEST (EditorWindow, IsBuiltFromFaceplateStripAndGrip)
{
    OrvProcessor processor;
    auto* created = processor.createEditorIfNeeded();
    ASSERT_NE (dynamic_cast<OrvEditor*> (created), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), created);
    std::unique_ptr<juce::AudioProcessorEditor> editor (created);
    EXPECT_TRUE (processor.hasEditor());

    auto& orv = static_cast<OrvEditor&> (*editor);
    // Later children are drawn in front, so this order puts the grip above both the faceplate and
    // the strip in its corner.
    EXPECT_EQ (orv.getIndexOfChildComponent (orv.panel.get()) + 1, orv.getIndexOfChildComponent (orv.bar.get()));
    EXPECT_EQ (orv.getIndexOfChildComponent (orv.bar.get()) + 1, orv.getIndexOfChildComponent (&orv.tab));
    EXPECT_TRUE (orv.panel->isOpaque());
    EXPECT_EQ (orv.tab.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor));

    auto* constrainer = orv.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // 1.375 is 1518 / 1104; the minimum width and maximum height are the 50 % and 200 % sizes.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.375);
    EXPECT_EQ (constrainer->getMinimumWidth(), 759);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2208);

    // Tells the processor the editor is going away before the unique_ptr deletes it at the end of
    // the test.
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorWindow, GripDragsGrowByTheLargerMovement)
{
    // The width change is the larger of dx and dy × 1.375, compared with sign: {0, 100} gives
    // 137.5 → 137, {-200, 0} picks 0 over -200, and {-100, -200} picks -100 over -275. The result
    // is then clamped to 759..3036 wide; starting at 1.9 (2884 wide), +500 is cut to 3036.
    struct Case { float startScale; juce::Point<float> movement; int width; int height; };
    const Case cases[] = {
        { 1.0f, { 0.0f, 100.0f }, 1518 + 137, heightFor (1655.0f) },   // 137.5 truncated
        { 1.0f, { 50.0f, 10.0f }, 1568, heightFor (1568.0f) },
        { 1.0f, { -200.0f, 0.0f }, 1518, 1104 },      // the larger movement is the vertical one: none
        { 1.0f, { -100.0f, -200.0f }, 1418, heightFor (1418.0f) },
        { 1.0f, { -900.0f, -900.0f }, 759, 552 },     // pinned at the smallest size
        { 1.9f, { 500.0f, 0.0f }, 3036, 2208 },       // and at the largest
    };

    for (const auto& c : cases)
    {
        OrvProcessor processor;
        auto editor = openAt (processor, c.startScale);
        // Placing the window away from the origin shows that a grip resize keeps the top-left
        // where it was.
        editor->setTopLeftPosition (40, 30);
        dragGrip (*editor, c.movement);

        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (40, 30, c.width, c.height)) << c.movement.toString();
        EXPECT_FLOAT_EQ (processor.editorScale, (float) c.width / 1518.0f);
        EXPECT_EQ (editor->tab.getBounds().getBottomRight(), juce::Point<int> (c.width, c.height));
    }
}

TEST (EditorWindow, ContinuedGripDragCountsFromThePress)
{
    OrvProcessor processor;
    auto editor = openAt (processor, 1.0f);
    const auto down = editor->tab.getBounds().getCentre().toFloat();

    gripEvent (*editor, down, down);
    gripEvent (*editor, down, down + juce::Point<float> (100.0f, 0.0f));
    EXPECT_EQ (editor->getWidth(), 1618);
    // Each event is measured from the press, not from the previous event: +40 after +100 gives
    // 1518 + 40 = 1558, not 1658.
    gripEvent (*editor, down, down + juce::Point<float> (40.0f, 0.0f));
    EXPECT_EQ (editor->getWidth(), 1558);
    EXPECT_TRUE (editor->tab.dragging);
    gripEvent (*editor, down, down + juce::Point<float> (40.0f, 0.0f), true);
    EXPECT_FALSE (editor->tab.dragging);
}

TEST (EditorWindow, BadgeShowsWhileResizingAndFades)
{
    OrvProcessor processor;
    auto editor = openAt (processor, 1.0f);
    double now = 50000.0;
    // The badge reads time only through clockMs, so moving 'now' moves the badge without waiting.
    editor->clockMs = [&now] { return now; };

    // Nothing at open; the badge corner holds the plain strip.
    const auto badgePixel = juce::Point<int> (1518 - 36 - 10, 1104 - 40 - 17);
    // The badge box ends 36 px from the right edge and spans 34 px upward from 40 px above the
    // bottom, so this pixel is 10 px inside its right edge and at its vertical middle.
    const auto plain = pixel (snapshot (*editor), badgePixel.x, badgePixel.y);

    // Growing and then restoring the size stamps lastResizeMs at 'now' while ending at the 100 %
    // layout, so later snapshots stay comparable with plain.
    editor->setSize (1600, heightFor (1600.0f));
    editor->setSize (1518, 1104);
    EXPECT_EQ (editor->lastResizeMs, now);

    struct Case { double after; float opacity; };
    // Opacity holds at 1 for 1500 ms, then falls linearly to 0 at 1800 ms, so 1650 ms is half-way
    // and gives 0.5.
    const Case cases[] = { { 0.0, 1.0f }, { 1500.0, 1.0f }, { 1650.0, 0.5f }, { 1800.0, 0.0f }, { 5000.0, 0.0f } };
    const auto resizedAt = now;

    for (const auto& c : cases)
    {
        now = resizedAt + c.after;
        EXPECT_NEAR (editor->badgeOpacity (now), c.opacity, 1.0e-6f) << c.after;

        const auto shown = pixel (snapshot (*editor), badgePixel.x, badgePixel.y);

        if (c.opacity <= 0.0f)
            EXPECT_EQ (shown, plain) << c.after;
        else
            EXPECT_NE (shown, plain) << c.after;
    }

    // Half-way through the fade the box is lighter than at full strength.
    now = resizedAt + 1500.0;
    const auto full = pixel (snapshot (*editor), badgePixel.x, badgePixel.y);
    now = resizedAt + 1650.0;
    const auto half = pixel (snapshot (*editor), badgePixel.x, badgePixel.y);
    EXPECT_NE (full, half);

    // Pressing the grip shows it fully until release, even without movement.
    now = resizedAt + 10000.0;
    const auto down = editor->tab.getBounds().getCentre().toFloat();
    // A bare press already holds the badge at full opacity; 70 s after the resize it would
    // otherwise be 0.
    gripEvent (*editor, down, down);
    now += 60000.0;
    EXPECT_EQ (editor->badgeOpacity (now), 1.0f);
    EXPECT_EQ (pixel (snapshot (*editor), badgePixel.x, badgePixel.y), full);
    gripEvent (*editor, down, down, true);
    EXPECT_EQ (editor->badgeOpacity (now), 0.0f);
}

TEST (EditorWindow, BadgeReadsThePercentage)
{
    struct Case { float scale; const char* text; };
    const Case cases[] = { { 1.0f, "100 %" }, { 0.5f, "50 %" }, { 2.0f, "200 %" } };

    for (const auto& c : cases)
    {
        OrvProcessor processor;
        auto editor = openAt (processor, c.scale);
        double now = 1000.0;
        editor->clockMs = [&now] { return now; };
        // Growing and shrinking by one pixel at a fixed clock shows the badge at full opacity with
        // the scale unchanged.
        editor->setSize (editor->getWidth(), editor->getHeight() + 1);
        editor->setSize (editor->getWidth(), editor->getHeight() - 1);

        // Render the corner and read it back against the same text drawn by hand.
        const auto image = snapshot (*editor);
        const auto font = orv::compat::makeFont (20.0f, juce::Font::bold);
        const auto tw = orv::compat::stringWidth (font, c.text);
        // The box is the text width plus 28 wide and 34 tall, its right edge 36 px and its top 74
        // px from the window's bottom-right corner, the same geometry the badge pixel above relies
        // on.
        const auto box = juce::Rectangle<float> ((float) editor->getWidth() - (tw + 28.0f) - 36.0f,
                                                 (float) editor->getHeight() - 74.0f, tw + 28.0f, 34.0f);

        // Somewhere inside the box the light text shows through.
        bool light = false;

        // The 8 px inset keeps the scan off the box's border; the scan stops at the first bright
        // pixel.
        for (int x = (int) box.getX() + 8; x < (int) box.getRight() - 8 && ! light; ++x)
            for (int y = (int) box.getY() + 8; y < (int) box.getBottom() - 8 && ! light; ++y)
                light = image.getPixelAt (x, y).getBrightness() > 0.7f;

        EXPECT_TRUE (light) << c.text;

        // Just outside the box the badge draws nothing.
        const auto left = juce::Point<int> ((int) box.getX() - 3, (int) box.getCentreY());
        // A resize time far in the past gives opacity 0, so the pixel just left of the box has to
        // match with and without the badge.
        editor->lastResizeMs = -1.0e9;
        EXPECT_EQ (snapshot (*editor).getPixelAt (left.x, left.y), image.getPixelAt (left.x, left.y)) << c.text;
    }
}

TEST (EditorWindow, TimerTicksFaceplateThenStripAndRepaintsTheBadgeCorner)
{
    OrvProcessor processor;
    RepaintLog log;
    // The log owns the editor as a child and records the areas it asks to repaint.
    auto& editor = log.hold (openAt (processor, 1.0f));
    double now = 9000.0;
    editor.clockMs = [&now] { return now; };
    log.setBounds (editor.getLocalBounds());

    // The faceplate moves, and the strip gets its power level.
    setReal (processor, "power", 0.0f);
    // One callback has to tick the faceplate before the strip, since the strip takes the
    // faceplate's already-updated power level, as the equality check shows.
    editor.timerCallback();
    EXPECT_LT (editor.panel->powerLevel, 1.0f);
    EXPECT_EQ (editor.bar->barPower, editor.panel->powerLevel);

    const juce::Rectangle<int> corner { 1518 - 240, 1104 - 140, 240, 140 };
    EXPECT_FALSE (log.has (corner));

    editor.setSize (1600, heightFor (1600.0f));
    editor.setSize (1518, 1104);
    log.areas.clear();

    // The corner keeps repainting through 2199 ms after the resize and stops at 2200 ms, well
    // after the fade ended at 1800 ms.
    now += 2199.0;
    editor.timerCallback();
    EXPECT_TRUE (log.has (corner));

    log.areas.clear();
    now += 1.0;
    editor.timerCallback();
    EXPECT_FALSE (log.has (corner));
}

TEST (EditorWindow, ClosingWhileAKnobIsHeldEndsTheGestures)
{
    OrvProcessor processor;
    // With link on, holding one time-constant knob starts gestures on both channels.
    setReal (processor, "link", 1.0f);
    GestureLog gestures (processor);

    {
        auto editor = openAt (processor, 1.0f);
        auto& panel = *editor->panel;
        const auto& tc = panel.parts[6];
        // Part centres are in artwork coordinates; artworkScale maps them to faceplate pixels.
        const auto down = juce::Point<float> (tc.centreX, tc.centreY) * panel.artworkScale();
        panel.mouseDown (mouseEvent (panel, down));
        panel.mouseDrag (mouseEvent (panel, down - juce::Point<float> (0.0f, 30.0f), down));
        EXPECT_EQ (gestures.begins ("tcL"), 1);
        EXPECT_EQ (gestures.begins ("tcR"), 1);
        EXPECT_EQ (gestures.ends ("tcL") + gestures.ends ("tcR"), 0);
    }

    // Destroying the editor while the knob is still held ends both gestures exactly once.
    EXPECT_EQ (gestures.ends ("tcL"), 1);
    EXPECT_EQ (gestures.ends ("tcR"), 1);
    EXPECT_TRUE (gestures.balanced());
}

TEST (EditorWindow, PaintsTheWholeWindow)
{
    OrvProcessor processor;
    auto editor = openAt (processor, 0.5f);
    const auto image = snapshot (*editor);
    EXPECT_EQ (image.getWidth(), 759);
    EXPECT_EQ (image.getHeight(), 552);

    // The grip's grooves darken its corner.
    const auto corner = image.getClippedImage ({ 759 - 26, 552 - 26, 26, 26 });
    bool marked = false;

    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
            marked = marked || corner.getPixelAt (x, y) != corner.getPixelAt (2, 2);

    EXPECT_TRUE (marked);
}
