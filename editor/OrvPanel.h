#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "FaceplateGeometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class OrvProcessor;

//==============================================================================
/** An image made at device resolution, with the whole device pixel where its top-left corner
    lands, so that drawing it is a plain copy and blend. */
struct DeviceImage
{
    juce::Image image;
    juce::Point<int> origin;
    const void* source = nullptr;   // the pixel data it was made from
    float scale = -1.0f;            // device pixels per artwork pixel it was made at
    float angle = 0.0f;             // parts: the angle it shows
    int generation = -1;            // parts: which set of scaled sources it was made from
};

//==============================================================================
enum class PartKind : int
{
    Knob = 0,   // a big knob: a static layer with a rotating layer over it
    Switch = 1, // a pointer knob over its own shadow, resting on detents
    Trim = 2    // a screw drawn from the frames of a sprite sheet
};

/** One control on the faceplate. Positions and lengths are artwork pixels of the faceplate
    photograph (FaceplateLayout.h); angles are degrees. */
struct Part
{
    /** The angle that the parameter's current value asks the part to show. */
    float targetAngle() const;

    /** The parameter's value in its own units. */
    float realValue() const;

    /** Half the side of the square that bounds everything drawn for the part, before the 8 px
        of room around it. */
    float halfSize() const;

    /** The square, centred on the part, that bounds all its drawing (artwork pixels). */
    juce::Rectangle<float> box() const;

    PartKind kind = PartKind::Knob;
    juce::RangedAudioParameter* parameter = nullptr;
    float centreX = 0.0f, centreY = 0.0f;
    float hitRadius = 100.0f;
    bool stepped = false;
    juce::Array<float> detents;
    float sweepStart = 0.0f, sweepEnd = 0.0f;
    juce::Image image;
    juce::Image shadow;
    juce::Image staticImage;
    float imageX = 0.0f, imageY = 0.0f;
    float pivotX = 0.0f, pivotY = 0.0f;
    float imageAngle = 0.0f;
    int margin = 0;
    juce::Image scaledStatic;
    juce::Image scaledImage;
    float cachedScale = -1.0f;
    juce::Image scaledShadow;               // Switch: its shadow at device resolution
    std::vector<juce::Image> scaledFrames;  // Trim: frames at device resolution, made as needed
    int cacheGeneration = 0;                // counts remakes of the scaled sources
    DeviceImage drawn;                      // the whole part as last drawn, at device resolution
    std::vector<juce::Image>* frames = nullptr;
    int tileSize = 0;
    float phase = 0.0f;
    float angle = 0.0f;
    float velocity = 0.0f;      // degrees per second, stepped parts only
    juce::String name;
};

//==============================================================================
/** The photographed front panel: knobs, pointer switches and screwdriver trims that set the
    parameters, two VU meters and the lights that follow the power switch. */
class OrvPanel final : public juce::Component
{
public:
    explicit OrvPanel (OrvProcessor&);
    ~OrvPanel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Advances springs, lights and needles by dt seconds and marks what moved for repainting. */
    void tick (float dt);

    /** Draws one part through the artwork transform t. */
    void drawPart (juce::Graphics&, Part&, const juce::AffineTransform& t);

    /** The linked partner of the part's parameter, or nullptr when link is off or the part
        has none. */
    juce::RangedAudioParameter* partnerOf (const Part&) const;

    /** Sets the part's parameter (and, with link on, its partner's) to a value in real units. */
    void setValue (Part&, float value);

    /** The part whose hit circle holds the artwork point, nearest first, or nullptr. */
    Part* partAt (juce::Point<float> artworkPoint);

    /** Forgets every device-resolution image, so that the next paint makes them afresh. */
    void dropCaches();

    /** Repaints an artwork rectangle, rounded outward and grown by 2 px. */
    void repaintArtwork (juce::Rectangle<float> artworkArea);

    /** Component pixels per artwork pixel. */
    float artworkScale() const noexcept     { return (float) getWidth() / (float) layout::kArtworkWidth; }

    //==============================================================================
    juce::RangedAudioParameter* partnerInGesture = nullptr;
    std::vector<Part> parts;
    OrvProcessor& processor;
    float glow = 0.0f;
    juce::Image panelImage;
    juce::Image panelCache;
    juce::Image chassisLit;
    juce::Image chassisCache;
    juce::Image knobBig;
    juce::Image knobStatic;
    juce::Image lampOn;
    std::array<juce::Image, 2> glass;
    std::array<juce::Image, 2> faceLit;
    std::array<juce::Image, 2> bloom;
    std::vector<juce::Image> frontFrames;
    std::vector<juce::Image> meterFrames;
    std::vector<juce::Image> brassFrames;
    std::array<float, 2> needleAngle { { layout::kNeedleRest, layout::kNeedleRest } };
    std::array<float, 2> needleVelocity { { 0.0f, 0.0f } };
    std::array<float, 2> drawnNeedle { { -999.0f, -999.0f } };
    std::array<float, 2> drawnZero { { 0.0f, 0.0f } };
    float powerLevel = 0.0f;
    float flicker = 1.0f;
    Part* activePart = nullptr;
    float dragStartValue = 0.0f;
    bool dragMoved = false;
    juce::Rectangle<float> tooltipArea;
    std::uint64_t flickerState = 11;

    // Device-resolution copies of the light layers: lit faces, glasses, blooms, lamp.
    enum LightLayer { upperFace, lowerFace, upperGlass, lowerGlass, upperBloom, lowerBloom, lamp, numLightLayers };
    std::array<DeviceImage, numLightLayers> layerCaches;

    std::optional<juce::MouseInputSource> activeSource;   // the pointer that holds activePart

private:
    /** Brings a part's device-resolution sources up to date. */
    void updatePartSources (Part&, float deviceScale);

    /** Brings a part's device-resolution sources and its drawn image up to date. */
    const DeviceImage& partImage (Part&, float deviceScale);

    /** Renders a part through t from its device-resolution sources. */
    void renderPart (juce::Graphics&, Part&, const juce::AffineTransform& t);

    /** Opens the part's gesture and, with link on, its partner's; returns that partner. */
    juce::RangedAudioParameter* beginGestures (Part&);
    void endGestures (Part&, juce::RangedAudioParameter* partner);

    /** Ends the held part's gestures and lets it go. */
    void releaseHeldPart();

    bool heldBy (const juce::MouseInputSource&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvPanel)
};
