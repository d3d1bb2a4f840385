#include "EditorTestSupport.h"

#include <optional>

using namespace orvtest;

// What the host sees of the faceplate's edits: one change gesture per parameter at a time,
// whatever else happens while a part is held (a wheel turn, a double-click, a program change,
// a second pointer), and every gesture closed by the release or by closing the window.
namespace
{
    /** The host's view, in order: "begin thL", "value thL", "end thL", ... */
    class HostLog final : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit HostLog (OrvProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~HostLog() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        /** Every begin on the parameter comes while none is open, and every end closes one. */
        bool oneGestureAtATime (const juce::String& id) const
        {
            int open = 0;

            for (const auto& e : events)
            {
                if (e == "begin " + id && ++open > 1)
                    return false;

                if (e == "end " + id && --open < 0)
                    return false;
            }

            return open == 0;
        }

        /** Every value write on the parameter falls inside an open gesture. */
        bool writesInsideGestures (const juce::String& id) const
        {
            bool open = false;

            for (const auto& e : events)
            {
                if (e == "begin " + id)     open = true;
                else if (e == "end " + id)  open = false;
                else if (e == "value " + id && ! open) return false;
            }

            return true;
        }

        int count (const juce::String& event) const   { return (int) std::count (events.begin(), events.end(), event); }

        std::vector<juce::String> events;

    private:
        juce::String idOf (int index) const
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
                return ranged->getParameterID();

            return {};
        }

        void parameterValueChanged (int index, float) override            { events.push_back ("value " + idOf (index)); }
        void parameterGestureChanged (int index, bool starting) override  { events.push_back ((starting ? "begin " : "end ") + idOf (index)); }

        OrvProcessor& processor;
    };

    class PanelGestures : public PanelFixture
    {
    protected:
        juce::Point<float> above (juce::Point<float> p, float dy)  { return p - juce::Point<float> (0.0f, dy); }
    };

    // A mouse event from a given pointer (mouse, finger or pen).
    juce::MouseEvent eventFrom (juce::MouseInputSource source, juce::Component& target, juce::Point<float> position,
                                juce::Point<float> downPosition, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, clicks,
                                 position != downPosition);
    }

    // JUCE makes a pen's source when a window first sees the pen; one stroke on a scratch
    // window makes the second pointer. It needs a display.
    std::optional<juce::MouseInputSource> secondPointer()
    {
        auto& desktop = juce::Desktop::getInstance();

        auto find = [&desktop]() -> std::optional<juce::MouseInputSource>
        {
            for (const auto& source : desktop.getMouseSources())
                if (source.isPen())
                    return source;

            return std::nullopt;
        };

        if (! find().has_value() && desktop.getDisplays().getPrimaryDisplay() != nullptr)
        {
            juce::Component scratch;
            scratch.setBounds (0, 0, 40, 40);
            scratch.addToDesktop (0);
            scratch.setVisible (true);

            if (auto* peer = scratch.getPeer())
            {
                const auto t = juce::Time::currentTimeMillis();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, { 10.0f, 10.0f },
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, t, {}, 0);
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, { 10.0f, 10.0f },
                                        juce::ModifierKeys(), 1.0f, 0.0f, t + 1, {}, 0);
            }
        }

        return find();
    }
}

//==============================================================================
TEST_F (PanelGestures, EditsDuringAHoldWriteInsideTheHeldGesture)
{
    // With link on, the held part and its partner are in one gesture each from the press to the
    // release; whatever else edits them meanwhile goes inside, and nothing ends them early.
    enum class Edit { wheelOnHeld, wheelOnPartner, doubleClickOnHeld, doubleClickOnPartner, programChange };
    struct Case { const char* held; const char* partner; Edit edit; };
    const Case cases[] = {
        { "thL", "thR", Edit::wheelOnHeld },
        { "thL", "thR", Edit::wheelOnPartner },
        { "inR", "inL", Edit::wheelOnHeld },
        { "tcL", "tcR", Edit::doubleClickOnHeld },
        { "thR", "thL", Edit::doubleClickOnPartner },
        { "thL", "thR", Edit::programChange },
        { "inL", "inR", Edit::programChange },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.held) + " edit " + juce::String ((int) c.edit));
        processor.setCurrentProgram (0);
        setReal (processor, "link", 1.0f);
        HostLog host (processor);

        const auto down = centreOf (c.held);
        panel.mouseDown (mouseEvent (panel, down));
        panel.mouseDrag (mouseEvent (panel, above (down, 30.0f), down));

        switch (c.edit)
        {
            case Edit::wheelOnHeld:          panel.mouseWheelMove (mouseEvent (panel, above (down, 30.0f), down), wheel (0.5f)); break;
            case Edit::wheelOnPartner:       panel.mouseWheelMove (mouseEvent (panel, centreOf (c.partner)), wheel (-0.5f)); break;
            case Edit::doubleClickOnHeld:    panel.mouseDoubleClick (mouseEvent (panel, down, down, {}, 2)); break;
            case Edit::doubleClickOnPartner: panel.mouseDoubleClick (mouseEvent (panel, centreOf (c.partner), centreOf (c.partner), {}, 2)); break;
            case Edit::programChange:        processor.setCurrentProgram (7); break;
        }

        // Still held: neither gesture has ended, and there was only one begin each.
        EXPECT_EQ (host.count (juce::String ("end ") + c.held), 0);
        EXPECT_EQ (host.count (juce::String ("end ") + c.partner), 0);
        EXPECT_EQ (host.count (juce::String ("begin ") + c.held), 1);
        EXPECT_EQ (host.count (juce::String ("begin ") + c.partner), 1);

        panel.mouseDrag (mouseEvent (panel, above (down, 60.0f), down));
        panel.mouseUp (mouseEvent (panel, above (down, 60.0f), down));

        for (const auto* id : { c.held, c.partner })
        {
            EXPECT_TRUE (host.oneGestureAtATime (id)) << id;
            EXPECT_TRUE (host.writesInsideGestures (id)) << id;
            EXPECT_EQ (host.count (juce::String ("end ") + id), 1) << id;
        }

        EXPECT_EQ (host.events.back(), juce::String ("end ") + c.partner);

        // Parameters not held still get a gesture of their own from a program change.
        if (c.edit == Edit::programChange)
        {
            EXPECT_EQ (host.count ("begin makeup"), 1);
            EXPECT_TRUE (host.oneGestureAtATime ("makeup"));
            EXPECT_TRUE (host.writesInsideGestures ("makeup"));
        }
    }
}

TEST_F (PanelGestures, EditsWithNothingHeldOpenAndCloseTheirOwnGestures)
{
    setReal (processor, "link", 1.0f);
    HostLog host (processor);

    panel.mouseWheelMove (mouseEvent (panel, centreOf ("thL")), wheel (0.5f));
    panel.mouseDoubleClick (mouseEvent (panel, centreOf ("inR"), centreOf ("inR"), {}, 2));
    processor.setCurrentProgram (3);

    for (const auto* id : { "thL", "thR", "inR", "inL" })
    {
        EXPECT_EQ (host.count (juce::String ("begin ") + id), 2) << id;   // the edit, then the program change
        EXPECT_TRUE (host.oneGestureAtATime (id)) << id;
        EXPECT_TRUE (host.writesInsideGestures (id)) << id;
    }
}

TEST_F (PanelGestures, ASecondPointerLeavesTheHeldPartAlone)
{
    const auto second = secondPointer();

    if (! second.has_value())
        GTEST_SKIP() << "no display to make a second pointer on";

    const auto first = juce::Desktop::getInstance().getMainMouseSource();

    for (const auto closeWhileHeld : { false, true })
    {
        SCOPED_TRACE (closeWhileHeld ? "window closed while held" : "released");
        setReal (processor, "link", 1.0f);
        setReal (processor, "thL", 5.0f);
        setReal (processor, "inR", 10.0f);
        HostLog host (processor);

        {
            OrvPanel window (processor);
            window.setBounds (0, 0, 1518, 1036);
            const auto k = window.artworkScale();
            const auto thL = juce::Point<float> (part ("thL").centreX, part ("thL").centreY) * k;
            const auto inR = juce::Point<float> (part ("inR").centreX, part ("inR").centreY) * k;

            window.mouseDown (eventFrom (first, window, thL, thL));

            // A pen presses, drags and lets go of another part meanwhile.
            window.mouseDown (eventFrom (*second, window, inR, inR));
            window.mouseDrag (eventFrom (*second, window, above (inR, 45.0f), inR));
            window.mouseUp (eventFrom (*second, window, above (inR, 45.0f), inR));

            EXPECT_EQ (window.activePart, &window.parts[2]);   // thL, still held
            EXPECT_EQ (host.count ("begin inR"), 0);
            EXPECT_EQ (host.count ("end thL"), 0);
            EXPECT_FLOAT_EQ (real (processor, "inR"), 10.0f);

            // The first pointer still drags its part.
            window.mouseDrag (eventFrom (first, window, above (thL, 26.0f), thL));
            EXPECT_FLOAT_EQ (real (processor, "thL"), 6.0f);
            EXPECT_FLOAT_EQ (real (processor, "thR"), 6.0f);

            if (! closeWhileHeld)
            {
                window.mouseUp (eventFrom (first, window, above (thL, 26.0f), thL));
                EXPECT_EQ (window.activePart, nullptr);
            }
        }

        for (const auto* id : { "thL", "thR" })
        {
            EXPECT_EQ (host.count (juce::String ("begin ") + id), 1) << id;
            EXPECT_EQ (host.count (juce::String ("end ") + id), 1) << id;
        }

        EXPECT_EQ (host.count ("begin inR"), 0);
        EXPECT_EQ (host.count ("begin inL"), 0);
    }
}
