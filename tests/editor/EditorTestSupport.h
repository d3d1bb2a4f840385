#pragma once

#include <gtest/gtest.h>

#include "OrvPanel.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// Helpers for driving the editor's real components headlessly: synthesized mouse events,
// a parent that records every repaint its children post, and a listener that counts the
// change gestures the host would see.
namespace orvtest
{

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, clicks,
                             position != downPosition);
}

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position)
{
    return mouseEvent (target, position, position);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

inline juce::ModifierKeys shiftHeld()
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

//==============================================================================
inline juce::RangedAudioParameter& param (OrvProcessor& p, const char* id)
{
    return *p.parameterState.getParameter (id);
}

inline float real (OrvProcessor& p, const char* id)
{
    auto& q = param (p, id);
    return q.convertFrom0to1 (q.getValue());
}

inline void setReal (OrvProcessor& p, const char* id, float value)
{
    auto& q = param (p, id);
    q.setValueNotifyingHost (q.convertTo0to1 (value));
}

//==============================================================================
/** A parent component that keeps every area its children ask to repaint, in its own
    coordinates. It is never painted itself. */
class RepaintLog final : public juce::Component
{
public:
    RepaintLog()
    {
        setCachedComponentImage (new Recorder (*this));
        setVisible (true);
    }

    ~RepaintLog() override
    {
        deleteAllChildren();
    }

    /** Adopts the child and sizes itself to it, so that nothing posted by it is clipped. */
    template <typename ComponentType>
    ComponentType& hold (std::unique_ptr<ComponentType> child)
    {
        auto& ref = *child;
        setBounds (child->getBounds().withPosition (0, 0));
        child->setTopLeftPosition (0, 0);
        addAndMakeVisible (child.release());
        return ref;
    }

    bool has (juce::Rectangle<int> area) const
    {
        return std::find (areas.begin(), areas.end(), area) != areas.end();
    }

    /** An area was posted whose edges lie within a pixel of the given one's (float rounding
        can move an edge that falls on a whole pixel). */
    bool hasAbout (juce::Rectangle<int> area) const
    {
        return std::any_of (areas.begin(), areas.end(), [area] (auto a)
        {
            return std::abs (a.getX() - area.getX()) <= 1 && std::abs (a.getY() - area.getY()) <= 1
                && std::abs (a.getRight() - area.getRight()) <= 1 && std::abs (a.getBottom() - area.getBottom()) <= 1;
        });
    }

    bool anyContains (juce::Point<int> point) const
    {
        return std::any_of (areas.begin(), areas.end(), [point] (auto a) { return a.contains (point); });
    }

    bool anyWithin (juce::Rectangle<int> region) const
    {
        return std::any_of (areas.begin(), areas.end(), [region] (auto a) { return region.contains (a); });
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    struct Recorder final : public juce::CachedComponentImage
    {
        explicit Recorder (RepaintLog& l) : log (l) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                              { log.areas.push_back (log.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { log.areas.push_back (area); return true; }
        void releaseResources() override {}
        RepaintLog& log;
    };
};

//==============================================================================
/** Counts the change gestures and value changes that reach the host, per parameter ID. */
class GestureLog final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (OrvProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int begins (const char* id) const  { return count (beginCounts, id); }
    int ends (const char* id) const    { return count (endCounts, id); }
    int changes (const char* id) const { return count (changeCounts, id); }

    /** Every gesture that was opened has been closed again. */
    bool balanced() const
    {
        for (const auto& [id, n] : beginCounts)
            if (count (endCounts, id) != n)
                return false;

        return endCounts.size() <= beginCounts.size();
    }

    int totalBegins() const
    {
        int n = 0;

        for (const auto& entry : beginCounts)
            n += entry.second;

        return n;
    }

private:
    static int count (const std::map<juce::String, int>& counts, const juce::String& id)
    {
        const auto it = counts.find (id);
        return it == counts.end() ? 0 : it->second;
    }

    juce::String idOf (int index) const
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return ranged->getParameterID();

        return {};
    }

    void parameterValueChanged (int index, float) override              { ++changeCounts[idOf (index)]; }
    void parameterGestureChanged (int index, bool starting) override    { ++(starting ? beginCounts : endCounts)[idOf (index)]; }

    OrvProcessor& processor;
    std::map<juce::String, int> beginCounts, endCounts, changeCounts;
};

//==============================================================================
/** A faceplate at the base window width, 0.4 component pixels per artwork pixel, with its
    parts found by parameter ID. */
class PanelFixture : public ::testing::Test
{
protected:
    PanelFixture()
    {
        panel.setBounds (0, 0, 1518, 1036);
    }

    Part& part (const char* id)
    {
        for (auto& p : panel.parts)
            if (p.parameter->getParameterID() == id)
                return p;

        ADD_FAILURE() << "no part " << id;
        return panel.parts.front();
    }

    /** The part's centre in component pixels. */
    juce::Point<float> centreOf (const char* id)
    {
        const auto& p = part (id);
        return juce::Point<float> (p.centreX, p.centreY) * panel.artworkScale();
    }

    OrvProcessor processor;
    OrvPanel panel { processor };
};

//==============================================================================
/** A colour at a pixel of an image, with the image's alpha ignored. */
inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).withAlpha (1.0f);
}

inline juce::Image solid (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

} // namespace orvtest
