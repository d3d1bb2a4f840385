/*
 * Drives a PresetBar strip against a real OrvProcessor and checks what the strip does and draws.
 * The fixture puts a HostSpy on the processor and builds the strip at 1518 by 68, which the tests
 * treat as 100 %. Helpers turn artwork coordinates into component coordinates by scaling with the
 * strip's width over kStripArtWidth, so every position below is given in artwork pixels. The tests
 * cover the drum's spring animation through tick(), hit testing for arrows, wheel and toggles,
 * menu building and choosing, real menu windows (skipped without a display), and pixel checks on
 * snapshots. Those snapshots are also written to disk when ORV_SNAPSHOT_DIR is set.
 */
#include "FactoryPrograms.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetBar.h"
#include "TanMenuLookAndFeel.h"
#include "JuceCompat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Divisor for every artwork-to-component scale: component width / kStripArtWidth gives
    // component pixels per artwork pixel.
    constexpr auto kStripArtWidth = (float) layout::kArtworkWidth;
    // Horizontal centre of the display window in artwork pixels; the window spans 1087.5 to
    // 2707.5, and (1087.5 + 2707.5) / 2 = 1897.5.
    constexpr float kDisplayCentreX = 1897.5f;
    // Top of the display window in artwork pixels; the wheel test expects y = 38 to miss and the
    // window to start here.
    constexpr float kWindowY = 39.0f;
    // Window height, so the window ends at 39 + 92 = 131, an edge the wheel test treats as
    // outside.
    constexpr float kWindowH = 92.0f;

    /** Records what the processor tells its host. */
    struct HostSpy final : juce::AudioProcessorListener
    {
        // Value changes are ignored; tests compare only change details and gesture begin/end
        // indices.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Each notification is kept in order, so tests can assert exactly one programChanged per
        // action.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { changes.push_back (details); }
        // Parameter indices of gesture starts; a toggle click must add exactly one here and one in
        // ended.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

        // Cleared by the tests before each action so its size counts the notifications that one
        // action caused.
        std::vector<ChangeDetails> changes;
        std::vector<int> begun, ended;
    };

    /** Counts whole-component repaints of the component it is attached to. */
    struct RepaintSpy final : juce::CachedComponentImage
    {
        // Draws nothing: the spy only observes repaint requests, it does not need to render.
        void paint (juce::Graphics&) override {}
        // Both invalidate paths count, so a full repaint and a partial one each show up as a
        // nonzero count.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

        int count = 0;
    };

    bool haveDisplay()
    {
        // Headless runs report no primary display; the menu-window tests use this to skip rather
        // than fail.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Runs the message loop until done() holds, in short slices, for a bounded number of rounds.
    template <typename Done>
    bool pumpUntil (Done done)
    {
        // At most 300 rounds of 10 ms, about three seconds, so a condition that never holds cannot
        // hang the test run.
        for (int round = 0; round < 300 && ! done(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // Checked once more after the loop so the caller can EXPECT on whether the condition was
        // finally reached.
        return done();
    }

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        // A left-click-free event (no modifiers) with c as both event and originating component,
        // the same point as the event and mouse-down position, one click and no drag, so strip
        // handlers see a plain press at position.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
    }

    bool paramOn (OrvProcessor& p, const char* id)
    {
        // Reads the raw parameter value; above 0.5 counts as on for these boolean parameters.
        return p.parameterState.getRawParameterValue (id)->load() > 0.5f;
    }

    void setParam (OrvProcessor& p, const char* id, bool on)
    {
        // Goes through the host-notifying path, so the processor sees the change the same way a
        // host edit would; HostSpy ignores the resulting value callback.
        p.parameterState.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    void expectOnlyProgramChanged (const juce::AudioProcessorListener::ChangeDetails& d)
    {
        // A program step or menu load must flag only a program change, not latency, parameter info
        // or other state.
        EXPECT_TRUE (d.programChanged);
        EXPECT_FALSE (d.latencyChanged);
        EXPECT_FALSE (d.parameterInfoChanged);
        EXPECT_FALSE (d.nonParameterStateChanged);
    }

    void writeSnapshot (const juce::Image& image, const juce::String& name)
    {
        // Snapshots are opt-in: with the variable unset the function returns before touching the
        // file system.
        const auto dir = juce::SystemStats::getEnvironmentVariable ("ORV_SNAPSHOT_DIR", {});

        if (dir.isEmpty())
            return;

        // A relative directory name resolves against the working directory; an absolute one is
        // used as is by getChildFile.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (dir).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        // JUCE's FileOutputStream appends to an existing file, so the old PNG is removed first to
        // avoid two images in one file.
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    struct MenuItemInfo
    {
        juce::String text;
        int id;
        bool ticked;
        bool isSubMenu;
    };

    std::vector<MenuItemInfo> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItemInfo> items;

        // The iterator walks only the top level of the menu, so submenu contents must be fetched
        // separately with subMenuNamed.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // isSubMenu is derived from the submenu pointer, letting tests tell category entries
            // from program items.
            items.push_back ({ item.text, item.itemID, item.isTicked, item.subMenu != nullptr });
        }

        return items;
    }

    const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();

        // No entry with that text: callers dereference the result, so a missing category would
        // crash the test.
        return nullptr;
    }
}

//==============================================================================
struct PresetBarTest : ::testing::Test
{
    void SetUp() override
    {
        // The listener is attached before the strip exists so nothing the strip triggers on
        // construction is missed.
        processor.addListener (&host);
        strip = std::make_unique<PresetBar> (processor, lookAndFeel);
        // Artwork pixels map to 0.4 component pixels at this width, as the arrow hit-test relies
        // on.
        strip->setBounds (0, 0, 1518, 68);   // 100 %
    }

    void TearDown() override
    {
        // The strip goes first so it cannot notify a listener that has already been removed.
        strip.reset();
        processor.removeListener (&host);
    }

    // Sets the current program without going through a program load.
    void startOn (int program)
    {
        // Setting both the processor's program and the drum position leaves the drum at rest on
        // it, with no spring motion and no host notification.
        processor.currentProgram = program;
        strip->shownProgram = (float) program;
    }

    void clickAt (float artX, float artY)
    {
        // Scale from artwork to component pixels; at 1518 wide an artwork point at x 1897.5 lands
        // at component x 759.
        const auto s = (float) strip->getWidth() / kStripArtWidth;
        strip->mouseDown (mouseAt (*strip, { artX * s, artY * s }));
    }

    void releaseAt (float artX, float artY)
    {
        const auto s = (float) strip->getWidth() / kStripArtWidth;
        strip->mouseUp (mouseAt (*strip, { artX * s, artY * s }));
    }

    void wheelAt (float artX, float artY, float deltaX, float deltaY)
    {
        const auto s = (float) strip->getWidth() / kStripArtWidth;
        // Value-initialised so fields other than the two deltas (reversed, smooth, inertial) are
        // zero/false.
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        strip->mouseWheelMove (mouseAt (*strip, { artX * s, artY * s }), wheel);
    }

    OrvProcessor processor;
    TanMenuLookAndFeel lookAndFeel;
    HostSpy host;
    std::unique_ptr<PresetBar> strip;
};

//==============================================================================
TEST_F (PresetBarTest, OpensAtRestOnTheCurrentProgram)
{
    // Set before construction: the new strip must read the current program when it is built.
    processor.currentProgram = 42;
    PresetBar fresh (processor, lookAndFeel);

    EXPECT_EQ (fresh.shownProgram, 42.0f);
    EXPECT_EQ (fresh.drumVelocity, 0.0f);
    EXPECT_EQ (fresh.barPower, 0.0f);
    EXPECT_EQ (fresh.pressed, 0);
    EXPECT_FALSE (fresh.linkLit);
    EXPECT_FALSE (fresh.scLit);
    // The strip draws with transparency, so the component must not claim to be opaque.
    EXPECT_FALSE (fresh.isOpaque());
}

TEST_F (PresetBarTest, DrumRollsOnASpringThenSnaps)
{
    // One 60 Hz frame; the expected values below depend on exactly this step.
    constexpr float dt = 1.0f / 60.0f;
    processor.currentProgram = 5;

    // The drum starts at 0 from SetUp and is pulled toward program 5.
    strip->tick (dt, 0.0f);

    // One frame of four sub-steps, velocity first: a 1.6 Hz spring with damping ratio 0.82.
    EXPECT_NEAR (strip->shownProgram, 0.0816890f, 1.0e-5f);
    // One frame from rest moves the drum 0.0163378 per program of distance: 5 x 0.0163378 =
    // 0.0817, matching the position above.
    EXPECT_NEAR (strip->drumVelocity, 7.558861f, 1.0e-4f);

    auto highest = strip->shownProgram;
    auto previousOffset = 5.0f - strip->shownProgram;
    auto previousVelocity = strip->drumVelocity;
    int frames = 1;

    // Runs until the drum sits exactly on 5 with zero velocity, capped at 600 frames (ten seconds)
    // so a drum that never snaps fails instead of looping.
    while (frames < 600 && ! (strip->shownProgram == 5.0f && strip->drumVelocity == 0.0f))
    {
        // Captured before each tick so that, once the loop ends, these hold the state just before
        // the snapping frame.
        previousOffset = 5.0f - strip->shownProgram;
        previousVelocity = strip->drumVelocity;
        strip->tick (dt, 0.0f);
        highest = std::max (highest, strip->shownProgram);
        ++frames;
    }

    EXPECT_EQ (strip->shownProgram, 5.0f);
    EXPECT_EQ (strip->drumVelocity, 0.0f);
    EXPECT_GT (frames, 30);                 // it rolls, it does not jump
    EXPECT_LT (frames, 120);                // and it settles within two seconds
    EXPECT_LT (highest, 5.1f);              // with a small overshoot only

    // The snap comes on the frame after the drum came to rest within the tolerances.
    EXPECT_LE (std::abs (previousOffset), 0.0005f);
    EXPECT_LE (std::abs (previousVelocity), 0.001f);

    // At rest it stays put.
    strip->tick (dt, 0.0f);
    EXPECT_EQ (strip->shownProgram, 5.0f);
}

TEST_F (PresetBarTest, LongJumpsSkipToSixShortOfTheTarget)
{
    // After a skip the drum starts from rest, so one frame moves it 0.0163378 of the distance.
    constexpr float stepPerProgram = 0.0163378f;

    struct Case { float from, startVelocity; int to; float expected; };
    const Case cases[] = {
        { 0.0f,    0.0f,  13, 7.0f + 6.0f * stepPerProgram },      // more than 12 up: jump to 7
        { 0.0f,   20.0f,  13, 7.0f + 6.0f * stepPerProgram },      // the jump drops the old velocity
        { 13.0f,   0.0f,   0, 6.0f - 6.0f * stepPerProgram },      // down: land six above
        { 0.0f,    0.0f,  12, 12.0f * stepPerProgram },            // exactly 12 rolls all the way
        { 12.0f,   0.0f,   0, 12.0f - 12.0f * stepPerProgram },
        { 149.0f,  0.0f,   0, 6.0f - 6.0f * stepPerProgram },      // wrap by the right arrow
        { 0.0f,    0.0f, 149, 143.0f + 6.0f * stepPerProgram },
    };

    // Each case sets position, velocity and target directly, so cases do not depend on each other.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        strip->shownProgram = c.from;
        strip->drumVelocity = c.startVelocity;
        processor.currentProgram = c.to;

        strip->tick (1.0f / 60.0f, 0.0f);

        // The tolerance covers the small difference between the linear per-program step and the
        // true spring motion.
        EXPECT_NEAR (strip->shownProgram, c.expected, 2.0e-3f);
    }
}

TEST_F (PresetBarTest, TickRepaintsOnlyWhatChanged)
{
    struct Case { float power; bool link, sc, repaints; };
    const Case cases[] = {
        { 0.0f,    false, false, false },
        { 0.002f,  false, false, false },   // not more than 0.002
        { 0.0021f, false, false, true },
        { 1.0f,    false, false, true },
        { 0.0f,    true,  false, true },    // a lamp came on
        { 0.0f,    false, true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.power) + (c.link ? " link" : "") + (c.sc ? " sc" : ""));
        // The parameters are set before the strip is built, yet the lamps start unlit and only
        // pick the state up in the first tick.
        setParam (processor, "link", c.link);
        setParam (processor, "sc", c.sc);

        // A fresh strip per case, because whether tick repaints depends on the change from the
        // strip's previous state.
        PresetBar fresh (processor, lookAndFeel);
        fresh.setBounds (0, 0, 1518, 68);
        // JUCE only passes repaint requests on for visible components, so without this the spy
        // would never be called.
        fresh.setVisible (true);
        auto* spy = new RepaintSpy();
        // The component takes ownership of the cached image, which is why it is created with new
        // and never deleted here.
        fresh.setCachedComponentImage (spy);
        spy->count = 0;

        // The drum is already on the current program, so only the power and lamp changes can cause
        // a repaint.
        fresh.tick (1.0f / 60.0f, c.power);
        EXPECT_EQ (spy->count > 0, c.repaints);
        EXPECT_EQ (fresh.barPower, c.power);
        EXPECT_EQ (fresh.linkLit, c.link);
        EXPECT_EQ (fresh.scLit, c.sc);

        // Nothing moved since: no repaint.
        spy->count = 0;
        fresh.tick (1.0f / 60.0f, c.power);
        // Second tick with the same inputs: power, lamps and drum are all unchanged, so no
        // repaint.
        EXPECT_EQ (spy->count, 0);
    }

    // A rolling drum repaints on every frame.
    setParam (processor, "link", false);
    setParam (processor, "sc", false);
    strip->setVisible (true);
    auto* spy = new RepaintSpy();
    strip->setCachedComponentImage (spy);
    // The drum is now away from the target, so it is moving on each of the next frames.
    processor.currentProgram = 3;

    for (int frame = 0; frame < 10; ++frame)
    {
        spy->count = 0;
        strip->tick (1.0f / 60.0f, 0.0f);
        EXPECT_GT (spy->count, 0);
    }
}

//==============================================================================
TEST_F (PresetBarTest, ArrowsAndWheelStepAndWrap)
{
    struct Case { const char* what; int from; int to; std::function<void (PresetBarTest&)> act; };
    const Case cases[] = {
        { "left arrow on 0",          0, 149, [] (PresetBarTest& t) { t.clickAt (982.5f, 85.0f); } },
        { "right arrow on 149",     149,   0, [] (PresetBarTest& t) { t.clickAt (2812.5f, 85.0f); } },
        { "left arrow",              20,  19, [] (PresetBarTest& t) { t.clickAt (982.5f + 47.0f, 85.0f); } },
        { "right arrow",             20,  21, [] (PresetBarTest& t) { t.clickAt (2812.5f, 85.0f - 47.0f); } },
        { "wheel up on 0",            0, 149, [] (PresetBarTest& t) { t.wheelAt (1897.5f, 85.0f, 0.0f, 0.1f); } },
        { "wheel down on 149",      149,   0, [] (PresetBarTest& t) { t.wheelAt (1897.5f, 85.0f, 0.0f, -0.1f); } },
        { "big wheel turn: one step", 20, 19, [] (PresetBarTest& t) { t.wheelAt (1100.0f, 40.0f, 0.0f, 25.0f); } },
        { "sideways wheel",          20,  21, [] (PresetBarTest& t) { t.wheelAt (2700.0f, 130.0f, 0.3f, -0.5f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startOn (c.from);
        host.changes.clear();

        c.act (*this);

        EXPECT_EQ (processor.getCurrentProgram(), c.to);
        // One action must produce exactly one host notification, even when the program wraps.
        ASSERT_EQ (host.changes.size(), 1u);
        expectOnlyProgramChanged (host.changes.front());
        // Releases the press so the next case starts with nothing held.
        releaseAt (0.0f, 0.0f);
    }
}

TEST_F (PresetBarTest, WheelOutsideTheWindowOrTooSmallDoesNothing)
{
    struct Case { float x, y, deltaX, deltaY; };
    const Case cases[] = {
        { 1897.5f, 85.0f, 0.0f, 0.0f },
        { 1897.5f, 85.0f, 0.00005f, 0.00005f },         // |dx + dy| = 0.0001 is not enough
        { 1897.5f, 85.0f, 0.5f, -0.5f },                // the two axes cancel
        { 1897.5f, 85.0f, 0.0f, std::nanf ("") },
        { 1897.5f, 38.0f, 0.0f, 1.0f },                 // above the window
        { 1897.5f, 131.0f, 0.0f, 1.0f },                // its bottom edge is outside
        { 2707.5f, 85.0f, 0.0f, 1.0f },                 // so is its right edge
        { 982.5f, 85.0f, 0.0f, 1.0f },                  // on an arrow
    };

    startOn (20);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // Reset each round at one component pixel per artwork pixel so the edge coordinates above
        // are exact.
        strip->setBounds (0, 0, layout::kArtworkWidth, layout::kStripHeight);   // one component pixel per artwork pixel
        wheelAt (c.x, c.y, c.deltaX, c.deltaY);
    }

    EXPECT_EQ (processor.getCurrentProgram(), 20);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (PresetBarTest, TogglesActOnMouseDownInTheirCircleOrLabel)
{
    struct Case { const char* what; float x, y; int expectPressed; bool link, sc; };
    const Case cases[] = {
        { "link cap",                  3225.0f,  85.0f, 2, true,  false },
        { "link circle, left of rect", 3164.5f,  85.0f, 2, true,  false },
        { "STEREO label",              3450.0f,  60.0f, 2, true,  false },
        { "LINK label, bottom row",    3524.5f, 149.5f, 2, true,  false },
        { "link rect top edge",        3500.0f,  20.0f, 2, true,  false },
        { "below link rect",           3500.0f, 150.0f, 0, false, false },
        { "right of link rect",        3525.0f,  85.0f, 0, false, false },
        { "above link cap",            3225.0f,  19.0f, 0, false, false },
        { "sc cap",                     402.5f,  85.0f, 3, false, true },
        { "sc circle, left of rect",    342.0f,  85.0f, 3, false, true },
        { "SIDE label",                 600.0f,  40.0f, 3, false, true },
        { "left of sc circle",          341.0f,  85.0f, 0, false, false },
        { "between sc and left arrow",  800.0f,  85.0f, 0, false, false },
        { "above the window",          1897.5f,  10.0f, 0, false, false },
        { "between window and arrow",  2740.0f,  85.0f, 0, false, false },
        { "far left",                    50.0f,  85.0f, 0, false, false },
    };

    strip->setBounds (0, 0, layout::kArtworkWidth, layout::kStripHeight);   // one component pixel per artwork pixel
    const auto linkIndex = processor.parameterState.getParameter ("link")->getParameterIndex();
    const auto scIndex = processor.parameterState.getParameter ("sc")->getParameterIndex();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both toggles and the program are reset each round so every case starts from the same
        // state.
        setParam (processor, "link", false);
        setParam (processor, "sc", false);
        startOn (20);
        host.changes.clear();
        host.begun.clear();
        host.ended.clear();

        // Toggles act on mouse-down, so the parameter has already flipped before any release.
        clickAt (c.x, c.y);

        EXPECT_EQ (strip->pressed, c.expectPressed);
        EXPECT_EQ (paramOn (processor, "link"), c.link);
        EXPECT_EQ (paramOn (processor, "sc"), c.sc);
        EXPECT_EQ (processor.getCurrentProgram(), 20);
        // Toggles change parameters only; no program change may be reported to the host.
        EXPECT_TRUE (host.changes.empty());

        // Each toggle is one complete gesture on its own parameter.
        const auto expectedIndex = c.link ? linkIndex : scIndex;
        const auto gestures = (c.link || c.sc) ? 1u : 0u;
        ASSERT_EQ (host.begun.size(), gestures);
        ASSERT_EQ (host.ended.size(), gestures);

        if (gestures > 0)
        {
            EXPECT_EQ (host.begun.front(), expectedIndex);
            EXPECT_EQ (host.ended.front(), expectedIndex);
        }

        // Still pressed looking while held; mouse-up releases without toggling back.
        releaseAt (c.x, c.y);
        EXPECT_EQ (strip->pressed, 0);
        EXPECT_EQ (paramOn (processor, "link"), c.link);
        EXPECT_EQ (paramOn (processor, "sc"), c.sc);
    }

    // A second click turns a toggle off again.
    setParam (processor, "link", true);
    clickAt (3225.0f, 85.0f);
    EXPECT_FALSE (paramOn (processor, "link"));
}

TEST_F (PresetBarTest, ArrowsAtOneHundredPercentHitTheirCircles)
{
    // At 100 % the strip is 1518 wide: artwork pixels are 0.4 component pixels.
    struct Case { float x, y; int pressed, program; };
    const Case cases[] = {
        { 982.5f,  85.0f,        -1, 19 },
        { 982.5f,  85.0f + 47.5f, -1, 19 },
        { 982.5f,  85.0f + 49.0f,  0, 20 },
        { 2812.5f - 47.5f, 85.0f,  1, 21 },
        { 2812.5f + 49.0f, 85.0f,  0, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        startOn (20);
        clickAt (c.x, c.y);
        EXPECT_EQ (strip->pressed, c.pressed);
        EXPECT_EQ (processor.getCurrentProgram(), c.program);
        // Released each round so no press carries over into the next case.
        releaseAt (c.x, c.y);
    }
}

TEST_F (PresetBarTest, SelectProgramLoadsAndTellsTheHostOnce)
{
    startOn (3);
    const auto resetsBefore = processor.resetCounter.load();

    // A direct selection loads the program through the processor, which resets once and notifies
    // the host once.
    strip->selectProgram (77);

    EXPECT_EQ (processor.getCurrentProgram(), 77);
    EXPECT_EQ (processor.resetCounter.load(), resetsBefore + 1);
    ASSERT_EQ (host.changes.size(), 1u);
    expectOnlyProgramChanged (host.changes.front());

    // The drum follows on the next frames.
    strip->tick (1.0f / 60.0f, 0.0f);
    // From 3 to 77 is 74 programs, more than 12, so the drum jumps to 71 and then rolls up past 70
    // in one frame.
    EXPECT_GT (strip->shownProgram, 70.0f);
}

//==============================================================================
TEST_F (PresetBarTest, MenuGroupsProgramsByCategory)
{
    const juce::StringArray expectedCategories { "Lat/Vert Showcase", "Mastering", "Drums", "Vocals",
                                                 "Character & Trimmers", "Classic Time Constants",
                                                 "Mix Bus & Stereo", "Bass", "Guitars", "Keys & Strings" };
    // These sum to 149, the whole table except the default program listed on its own.
    const int expectedCounts[] = { 10, 20, 20, 18, 16, 15, 14, 12, 12, 12 };

    startOn (0);
    const auto menu = strip->createMenu();
    const auto top = itemsOf (menu);

    // One plain "Factory Default" item followed by ten category submenus in the order above.
    ASSERT_EQ (top.size(), 11u);
    EXPECT_EQ (top[0].text, "Factory Default");
    EXPECT_EQ (top[0].id, 1);
    EXPECT_FALSE (top[0].isSubMenu);

    int listed = 0;

    for (size_t k = 0; k < 10; ++k)
    {
        const auto& entry = top[k + 1];
        SCOPED_TRACE (entry.text);
        EXPECT_EQ (entry.text, expectedCategories[(int) k]);
        ASSERT_TRUE (entry.isSubMenu);

        // Each submenu is looked up by the text of its top-level entry and flattened to its own
        // items.
        const auto programs = itemsOf (*subMenuNamed (menu, entry.text));
        EXPECT_EQ ((int) programs.size(), expectedCounts[k]);

        int previousId = 0;

        for (const auto& item : programs)
        {
            // Item IDs are program index + 1, so ID 1 is program 0 and ID 150 is program 149.
            const auto index = item.id - 1;
            ASSERT_TRUE (juce::isPositiveAndBelow (index, 150));
            EXPECT_GT (item.id, previousId);               // table order
            EXPECT_EQ (juce::String (kPrograms[(size_t) index].category), entry.text);
            EXPECT_EQ (item.text, processor.getProgramName (index));
            EXPECT_FALSE (item.isSubMenu);
            previousId = item.id;
        }

        listed += (int) programs.size();
    }

    EXPECT_EQ (listed, 149);   // every program but the default, which stands at the top
}

TEST_F (PresetBarTest, MenuTicksTheCurrentProgramAndItsSubmenu)
{
    // Covers the default, two middle programs and the last, so both the top item and category
    // submenus get checked.
    for (const auto current : { 0, 17, 88, 149 })
    {
        SCOPED_TRACE (current);
        startOn (current);
        const auto menu = strip->createMenu();
        const auto currentCategory = juce::String (kPrograms[(size_t) current].category);
        int tickedSubmenus = 0;
        int tickedItems = 0;

        for (const auto& entry : itemsOf (menu))
        {
            if (! entry.isSubMenu)
            {
                // The only plain top-level item is "Factory Default", ticked only when program 0
                // is current.
                EXPECT_EQ (entry.ticked, current == 0);
                continue;
            }

            EXPECT_EQ (entry.ticked, entry.text == currentCategory);
            tickedSubmenus += entry.ticked ? 1 : 0;

            for (const auto& item : itemsOf (*subMenuNamed (menu, entry.text)))
            {
                EXPECT_EQ (item.ticked, item.id == current + 1);
                tickedItems += item.ticked ? 1 : 0;
            }
        }

        // With program 0 current no category is ticked, otherwise exactly one submenu and one
        // item.
        EXPECT_EQ (tickedSubmenus, current == 0 ? 0 : 1);
        EXPECT_EQ (tickedItems, current == 0 ? 0 : 1);
    }
}

TEST_F (PresetBarTest, MenuChoiceLoadsTheProgramEvenWhenAlreadyCurrent)
{
    startOn (33);
    const auto resetsBefore = processor.resetCounter.load();

    // ID 34 is index 33, already current; choosing it still reloads and notifies, unlike a no-op.
    PresetBar::menuItemChosen (strip.get(), 34);        // item IDs are program index + 1

    EXPECT_EQ (processor.getCurrentProgram(), 33);
    EXPECT_EQ (processor.resetCounter.load(), resetsBefore + 1);
    ASSERT_EQ (host.changes.size(), 1u);
    expectOnlyProgramChanged (host.changes.front());

    // ID 1 loads program 0, adding a second host notification.
    PresetBar::menuItemChosen (strip.get(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (host.changes.size(), 2u);

    // Dismissed menus change nothing.
    for (const auto dismissed : { 0, -1 })
        PresetBar::menuItemChosen (strip.get(), dismissed);

    EXPECT_EQ (host.changes.size(), 2u);
    EXPECT_EQ (processor.resetCounter.load(), resetsBefore + 2);
}

TEST_F (PresetBarTest, MenuChoiceAfterTheStripClosedIsIgnored)
{
    startOn (10);
    // The SafePointer becomes null when the strip is destroyed, which is how a late menu result
    // finds it gone.
    juce::Component::SafePointer<PresetBar> held (strip.get());
    strip.reset();

    for (const auto result : { 0, 1, 5, 150 })
        PresetBar::menuItemChosen (held, result);

    EXPECT_EQ (processor.getCurrentProgram(), 10);
    // The processor was never reset in this test, so any load attempt would raise this from 0.
    EXPECT_EQ (processor.resetCounter.load(), 0);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (PresetBarTest, MenuOpensAgainstTheDisplayWindow)
{
    juce::Component editor;
    editor.setBounds (0, 0, 1518, 1104);
    // The strip sits inside a parent so its position contributes to the menu's target area.
    editor.addAndMakeVisible (*strip);
    strip->setBounds (0, 1036, 1518, 68);

    // 1087.5, 39, 1620, 92 artwork pixels at 0.4, rounded, then moved by the strip's position.
    EXPECT_EQ (strip->menuTargetArea(), juce::Rectangle<int> (435, 1052, 648, 37));

    strip->setBounds (0, 725, 1063, 48);                 // 70 %
    const auto s = 1063.0f / kStripArtWidth;
    // At 70 % the same artwork rectangle is scaled by 1063 / kStripArtWidth and rounded field by
    // field.
    EXPECT_EQ (strip->menuTargetArea(), juce::Rectangle<int> (juce::roundToInt (1087.5f * s), 725 + juce::roundToInt (39.0f * s),
                                                              juce::roundToInt (1620.0f * s), juce::roundToInt (92.0f * s)));
    // Detached before the local parent goes out of scope, while the fixture still owns the strip.
    editor.removeChildComponent (strip.get());
}

//==============================================================================
// These open real menu windows, which needs a display (run the tests under Xvfb to include them).
struct PresetBarMenuWindowTest : PresetBarTest
{
    void SetUp() override
    {
        // Without a display no menu window can open, so the whole fixture skips instead of
        // failing.
        if (! haveDisplay())
            GTEST_SKIP() << "no display to open a menu window on";

        PresetBarTest::SetUp();
    }

    void TearDown() override
    {
        // Menus close asynchronously, so the loop is pumped until no modal component remains
        // before the strip is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        PresetBarTest::TearDown();
    }

    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    static void pressKey (int keyCode)
    {
        // Keys go straight to the current modal component, the open menu window; with none open
        // the key is dropped.
        if (auto* menu = juce::Component::getCurrentlyModalComponent())
            menu->keyPressed (juce::KeyPress (keyCode));
    }

    void openByClick()
    {
        // The display centre at mid-height of the strip opens the program menu rather than
        // stepping.
        clickAt (kDisplayCentreX, 85.0f);
        // Exactly one modal window means the top-level menu is open and no submenu yet.
        ASSERT_EQ (openMenus(), 1);
    }
};

TEST_F (PresetBarMenuWindowTest, ClickInTheWindowOpensTheMenuAndLeavesPressedAtZero)
{
    startOn (12);
    openByClick();
    // Opening the menu must not leave a button looking pressed.
    EXPECT_EQ (strip->pressed, 0);

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The dismissal is only complete after the message loop has run.
    EXPECT_TRUE (pumpUntil ([] { return openMenus() == 0; }));
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (PresetBarMenuWindowTest, ChoosingFromTheOpenMenuSelectsTheProgram)
{
    startOn (12);
    openByClick();

    // The first down key highlights the first item of the menu.
    pressKey (juce::KeyPress::downKey);      // "Factory Default"
    pressKey (juce::KeyPress::returnKey);

    // The chosen result arrives through the message loop, so the test waits for the host to hear
    // of it.
    EXPECT_TRUE (pumpUntil ([this] { return ! host.changes.empty(); }));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    ASSERT_EQ (host.changes.size(), 1u);
    expectOnlyProgramChanged (host.changes.front());
}

TEST_F (PresetBarMenuWindowTest, ClosingTheStripWithTheMenuOpenIsSafe)
{
    for (const auto choose : { false, true })
    {
        SCOPED_TRACE (choose ? "item chosen after closing" : "menu dismissed after closing");
        startOn (12);
        openByClick();

        // The strip goes while its menu is still open; later menu activity must not reach it.
        strip.reset();

        if (choose)
        {
            pressKey (juce::KeyPress::downKey);
            pressKey (juce::KeyPress::returnKey);
        }
        else
        {
            juce::PopupMenu::dismissAllActiveMenus();
        }

        EXPECT_TRUE (pumpUntil ([] { return openMenus() == 0; }));
        EXPECT_EQ (processor.getCurrentProgram(), 12);
        EXPECT_EQ (processor.resetCounter.load(), 0);
        EXPECT_TRUE (host.changes.empty());

        // A new strip replaces the destroyed one for the next round and for TearDown.
        strip = std::make_unique<PresetBar> (processor, lookAndFeel);
        strip->setBounds (0, 0, 1518, 68);
    }

    // Left alone, a menu whose strip has gone closes itself.
    openByClick();
    // Nothing is pressed or dismissed here: the menu must notice its strip is gone on its own.
    strip.reset();
    EXPECT_TRUE (pumpUntil ([] { return openMenus() == 0; }));
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (PresetBarMenuWindowTest, ClosingTheEditorWithTheMenuOpenIsSafe)
{
    // The whole window goes, look-and-feel included, while its program menu is still up.
    startOn (12);
    auto editor = std::make_unique<OrvEditor> (processor);
    // The editor owns the bar and the look-and-feel the menu is drawn with.
    auto& bar = *editor->bar;
    const auto s = (float) bar.getWidth() / kStripArtWidth;
    bar.mouseDown (mouseAt (bar, { kDisplayCentreX * s, 85.0f * s }));
    ASSERT_EQ (openMenus(), 1);

    editor.reset();
    // Checked right after the reset with no message pumping, so the menu must close during
    // destruction.
    EXPECT_EQ (openMenus(), 0);   // dismissed as the window went, not left for later
    // No modal component remains, so these keys go nowhere; they confirm nothing can still choose
    // an item.
    pressKey (juce::KeyPress::downKey);
    pressKey (juce::KeyPress::returnKey);

    EXPECT_TRUE (pumpUntil ([] { return openMenus() == 0; }));
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (PresetBarMenuWindowTest, NoMenuWindowKeepsTheLookAndFeelOnceTheStripHasGone)
{
    // The strip goes before the editor's look-and-feel: by then no menu window, submenus
    // included, may still draw with it.
    for (const auto withSubmenu : { false, true })
    {
        SCOPED_TRACE (withSubmenu ? "submenu open" : "top level only");
        startOn (12);
        auto editor = std::make_unique<OrvEditor> (processor);
        auto& bar = *editor->bar;
        const auto s = (float) bar.getWidth() / kStripArtWidth;
        bar.mouseDown (mouseAt (bar, { kDisplayCentreX * s, 85.0f * s }));
        ASSERT_EQ (openMenus(), 1);

        if (withSubmenu)
        {
            pressKey (juce::KeyPress::downKey);
            // The second down key reaches the first category submenu, and right opens it as a
            // second menu window.
            pressKey (juce::KeyPress::downKey);    // the first submenu
            pressKey (juce::KeyPress::rightKey);
        }

        // Counts desktop windows, menus and submenus included, that still use the editor's
        // look-and-feel.
        auto windowsWithTheLook = [&editor]
        {
            int n = 0;
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (&desktop.getComponent (i)->getLookAndFeel() == &editor->lookAndFeel)
                    ++n;

            return n;
        };

        EXPECT_GE (windowsWithTheLook(), withSubmenu ? 2 : 1);

        // Destroying only the bar must already close every menu window that uses the editor's
        // look-and-feel.
        editor->bar.reset();
        EXPECT_EQ (windowsWithTheLook(), 0);
        EXPECT_EQ (openMenus(), 0);

        // The editor and its look-and-feel go only after the windows using them are closed.
        editor.reset();
        EXPECT_TRUE (pumpUntil ([] { return openMenus() == 0; }));
        EXPECT_EQ (processor.getCurrentProgram(), 12);
        EXPECT_TRUE (host.changes.empty());
    }
}

TEST_F (PresetBarMenuWindowTest, MenuAndSubmenuRender)
{
    startOn (17);

    struct Desk final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    Desk desk;
    desk.setBounds (0, 0, 1000, 900);

    // Shown inside a plain component so that it can be snapshotted.
    strip->createMenu().showMenuAsync (juce::PopupMenu::Options().withParentComponent (&desk)
                                                                 .withTargetScreenArea ({ 40, 10, 300, 20 }));
    ASSERT_EQ (openMenus(), 1);

    pressKey (juce::KeyPress::downKey);      // "Factory Default", highlighted
    const auto first = desk.createComponentSnapshot (desk.getLocalBounds(), true, 1.0f);
    writeSnapshot (first, "program-menu");

    // The highlighted item is drawn on the darker tan.
    int highlighted = 0;

    // Counts pixels of the highlight colour over the whole snapshot.
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            highlighted += first.getPixelAt (x, y) == juce::Colour (0xffb79a6a) ? 1 : 0;

    EXPECT_GT (highlighted, 100);

    // From "Factory Default", three steps pass two categories and land on "Drums".
    for (int i = 0; i < 3; ++i)
        pressKey (juce::KeyPress::downKey);  // on to "Drums"

    // Opens the Drums submenu for the second snapshot.
    pressKey (juce::KeyPress::rightKey);
    writeSnapshot (desk.createComponentSnapshot (desk.getLocalBounds(), true, 1.0f), "program-menu-drums");
}

//==============================================================================
namespace
{
    juce::Colour pixel (const juce::Image& image, float artX, float artY)
    {
        // Snapshots are taken at scale 1, so the image width equals the component width and fixes
        // the scale.
        const auto s = (float) image.getWidth() / kStripArtWidth;
        // Flooring picks the pixel that contains the scaled point.
        return image.getPixelAt ((int) std::floor (artX * s), (int) std::floor (artY * s));
    }

    int red (const juce::Image& image, float artX, float artY)   { return pixel (image, artX, artY).getRed(); }
    int green (const juce::Image& image, float artX, float artY) { return pixel (image, artX, artY).getGreen(); }
    int blue (const juce::Image& image, float artX, float artY)  { return pixel (image, artX, artY).getBlue(); }

    // The columns, in component pixels, that hold dark ink in the drum's text band.
    juce::Range<int> inkColumns (const juce::Image& image, float fromArtX, float toArtX)
    {
        // Scans only the band 14 to 60 artwork pixels below the window top, where the drum's text
        // lies.
        const auto s = (float) image.getWidth() / kStripArtWidth;
        int left = -1, right = -1;

        for (auto x = (int) (fromArtX * s); x < (int) (toArtX * s); ++x)
            for (auto y = (int) ((kWindowY + 14.0f) * s); y < (int) ((kWindowY + 60.0f) * s); ++y)
                if (image.getPixelAt (x, y).getRed() < 150)
                {
                    left = left < 0 ? x : left;
                    right = x;
                }

        // Half-open range of inked columns, or an empty range when no column had ink.
        return left < 0 ? juce::Range<int>() : juce::Range<int> (left, right + 1);
    }
}

struct PresetBarDrawingTest : PresetBarTest
{
    juce::Image render (float power, int pressed = 0)
    {
        // Power and pressed state are set directly, so the snapshot shows them without running
        // tick.
        strip->barPower = power;
        strip->pressed = pressed;
        return strip->createComponentSnapshot (strip->getLocalBounds(), true, 1.0f);
    }
};

TEST_F (PresetBarDrawingTest, PowerLightsTheWindowTheArrowsAndTheLitToggle)
{
    startOn (20);
    // Link on and sidechain off give one lit and one dark toggle to compare.
    setParam (processor, "link", true);
    setParam (processor, "sc", false);

    const auto off = render (0.0f);
    const auto on = render (1.0f);
    writeSnapshot (off, "strip-power-off");
    writeSnapshot (on, "strip-power-on");

    // A point in the window's lower part, 300 artwork pixels right of centre.
    const auto backlightX = kDisplayCentreX + 300.0f, backlightY = kWindowY + 63.0f;
    const auto bottomY = kWindowY + kWindowH - 4.0f;
    const auto nearCentreX = kDisplayCentreX + 50.0f, farX = kDisplayCentreX - 600.0f;

    // The backlight goes from cold paper to warm light.
    EXPECT_LT (red (off, backlightX, backlightY), 200);
    EXPECT_GT (red (on, backlightX, backlightY), 235);
    EXPECT_GT (green (on, backlightX, backlightY), green (off, backlightX, backlightY) + 50);

    // The window glow warms the middle of the bottom edge only with the power on.
    EXPECT_GT (blue (on, farX, bottomY) - blue (on, nearCentreX, bottomY), 6);
    EXPECT_LE (std::abs (blue (off, farX, bottomY) - blue (off, nearCentreX, bottomY)), 3);

    // Arrow caps: warm faces and a halo with the power on, base colours and no halo off.
    for (const auto arrowX : { 982.5f, 2812.5f })
    {
        // Each sample point is moved inward, toward the window, from the arrow's centre.
        const auto faceX = arrowX + (arrowX < kDisplayCentreX ? 20.0f : -20.0f);
        const auto haloX = arrowX + (arrowX < kDisplayCentreX ? 57.5f : -57.5f);
        EXPECT_GT (green (on, faceX, 100.0f), green (off, faceX, 100.0f) + 40);
        EXPECT_GT (red (on, haloX, 85.0f), red (off, haloX, 85.0f) + 15);
    }

    // Lamps: link is lit (dimly with the power off), sidechain is dark.
    const auto linkLamp = 3329.0f, scLamp = 506.5f;
    EXPECT_GT (red (off, linkLamp, 88.0f), 135);
    EXPECT_GT (red (on, linkLamp, 88.0f), 230);
    EXPECT_LT (red (off, scLamp, 88.0f), 110);
    EXPECT_LT (red (on, scLamp, 88.0f), 110);

    // ... and a lit lamp glows around its socket even with the power off.
    EXPECT_GT (red (off, linkLamp + 25.0f, 85.0f), red (off, scLamp + 25.0f, 85.0f) + 10);

    // A lit toggle's cap warms with the power; with the power off it looks like an unlit one.
    const auto capY = 85.0f + 0.3f * 46.0f;
    // With power off the lit and unlit caps must look nearly the same, within 6 in green.
    EXPECT_LE (std::abs (green (off, 3225.0f, capY) - green (off, 402.5f, capY)), 6);
    EXPECT_GT (green (on, 3225.0f, capY), green (on, 402.5f, capY) + 40);

    // The labels are drawn in the aged yellow on the dark paint.
    int labelInk = 0;

    for (auto x = 540.5f; x < 700.0f; x += 1.0f)
        for (auto y = 50.0f; y < 80.0f; y += 1.0f)
            labelInk += red (off, x, y) > 150 && blue (off, x, y) < 130 ? 1 : 0;

    EXPECT_GT (labelInk, 30);
}

TEST_F (PresetBarDrawingTest, EverythingScalesWithTheWidth)
{
    startOn (20);
    setParam (processor, "link", true);
    setParam (processor, "sc", false);

    // The strip's sizes at 50 %, 70 %, 100 % and 200 %.
    for (const auto size : { juce::Point<int> (759, 34), juce::Point<int> (1063, 48),
                             juce::Point<int> (1518, 68), juce::Point<int> (3036, 136) })
    {
        SCOPED_TRACE (size.toString());
        strip->setSize (size.x, size.y);
        const auto image = render (1.0f);
        writeSnapshot (image, "strip-" + juce::String (size.x));

        EXPECT_GT (red (image, 3329.0f, 88.0f), 220);                  // link lamp lit
        EXPECT_LT (red (image, 506.5f, 88.0f), 110);                   // sidechain lamp dark
        EXPECT_GT (red (image, kDisplayCentreX + 300.0f, 100.0f), 220); // backlight
        // A point above the window must stay dark paint at every size.
        EXPECT_LT (red (image, 1500.0f, 15.0f), 80);                    // paint above the window
    }
}

TEST_F (PresetBarDrawingTest, PressedCapSinksAndDarkens)
{
    startOn (20);
    setParam (processor, "link", true);

    const auto up = render (1.0f, 0);
    // pressed 2 marks the link toggle as held.
    const auto down = render (1.0f, 2);
    writeSnapshot (down, "strip-link-pressed");

    const auto capY = 85.0f + 0.3f * 46.0f;
    // Red and green on the held cap must drop by more than 8 %.
    EXPECT_LT (red (down, 3225.0f, capY), (float) red (up, 3225.0f, capY) * 0.92f);
    EXPECT_LT (green (down, 3225.0f, capY), (float) green (up, 3225.0f, capY) * 0.92f);

    // The other buttons do not move.
    EXPECT_EQ (pixel (down, 402.5f, capY), pixel (up, 402.5f, capY));
    EXPECT_EQ (pixel (down, 1002.5f, 100.0f), pixel (up, 1002.5f, 100.0f));
}

TEST_F (PresetBarDrawingTest, LongNamesAreSqueezedNotCut)
{
    strip->setBounds (0, 0, layout::kArtworkWidth, layout::kStripHeight);   // one component pixel per artwork pixel

    // The dial font at 46 is used to measure names the way they are drawn, uppercase.
    const auto font = orv::compat::makeFont (lookAndFeel.dialTypeface, 46.0f);
    auto widest = 0, narrowest = 0;
    auto widestWidth = 0.0f, narrowestWidth = 1.0e9f;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto w = orv::compat::stringWidth (font, processor.getProgramName (i).toUpperCase());

        if (w > widestWidth)    { widest = i; widestWidth = w; }
        if (w < narrowestWidth) { narrowest = i; narrowestWidth = w; }
    }

    // The widest name must need squeezing, or the test would not exercise the 368-pixel limit.
    ASSERT_GT (widestWidth, 368.0f);

    for (const auto index : { widest, narrowest })
    {
        const auto naturalWidth = index == widest ? widestWidth : narrowestWidth;
        SCOPED_TRACE (processor.getProgramName (index) + " " + juce::String (naturalWidth));
        startOn (index);

        const auto image = render (1.0f);
        writeSnapshot (image, "strip-name-" + juce::String (index));

        // Looks 205 pixels either side of centre, past the 368-pixel limit, so overflow would
        // show.
        const auto ink = inkColumns (image, kDisplayCentreX - 205.0f, kDisplayCentreX + 205.0f);
        // Names up to 368 pixels keep their width; wider ones are squeezed down to 368.
        const auto expected = std::min (naturalWidth, 368.0f);

        // The ink is a little narrower than the advance width (side bearings), never wider.
        EXPECT_LE ((float) ink.getLength(), expected + 1.0f);
        EXPECT_GT ((float) ink.getLength(), expected - 14.0f);
        // The ink must stay centred on the window within 4 pixels.
        EXPECT_NEAR ((float) (ink.getStart() + ink.getEnd()) / 2.0f, kDisplayCentreX, 4.0f);
    }
}

TEST_F (PresetBarDrawingTest, DrumShowsNoNamesBeyondEitherEnd)
{
    strip->setBounds (0, 0, layout::kArtworkWidth, layout::kStripHeight);
    // The window edges, each moved 20 pixels inward.
    const auto windowLeft = 1087.5f + 20.0f, windowRight = 2707.5f - 20.0f;

    startOn (0);
    auto image = render (1.0f);
    // Program 0 has no neighbour before it, so the left side of the window stays empty while the
    // next name shows on the right.
    EXPECT_TRUE (inkColumns (image, windowLeft, kDisplayCentreX - 210.0f).isEmpty());
    EXPECT_FALSE (inkColumns (image, kDisplayCentreX + 210.0f, windowRight).isEmpty());

    startOn (149);
    image = render (1.0f);
    // Program 149 is the reverse: a name on the left and nothing after it.
    EXPECT_FALSE (inkColumns (image, windowLeft, kDisplayCentreX - 210.0f).isEmpty());
    EXPECT_TRUE (inkColumns (image, kDisplayCentreX + 210.0f, windowRight).isEmpty());
}

TEST_F (PresetBarDrawingTest, DrawsTextWithoutTheDialTypeface)
{
    strip->setBounds (0, 0, layout::kArtworkWidth, layout::kStripHeight);
    // With no dial typeface the strip must still draw the name in some other font.
    lookAndFeel.dialTypeface = nullptr;
    startOn (0);

    const auto image = render (1.0f);
    writeSnapshot (image, "strip-fallback-font");

    EXPECT_FALSE (inkColumns (image, kDisplayCentreX - 200.0f, kDisplayCentreX + 200.0f).isEmpty());
}
