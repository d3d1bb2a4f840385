#pragma once

// What the panel's source files share: the chassis opening's geometry (from the layout),
// shadows of objects standing on the panel, and the legend text helpers.

#include "ArtObjects.h"

namespace art::panel
{

const juce::Colour kLegendInk { 0xffe9dcbc };
const juce::Rectangle<float> kChassisOpening = toJuce (layout::kChassisOpening);
constexpr float kOpeningCorner = layout::kChassisOpeningCorner;
const juce::Rectangle<float> kBrassPlate = toJuce (layout::kBrassPlate);
constexpr float kDeckTop = 2392.0f;

//==============================================================================
/** A soft shadow of a shape drawn with JUCE, moved down and right by (dx, dy). */
void castShadow (Canvas& c, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& shape,
                 float radius, int dx, int dy, float opacity);

void shadowDisc (Canvas& c, juce::Point<float> centre, float radius, float blurRadius, int dx, int dy, float opacity);

//==============================================================================
/** A radial line from r0 to r1 at an angle about a centre. */
void tick (juce::Graphics& g, juce::Point<float> centre, float angle, float r0, float r1, float width);

/** A line of dial-font text centred on a point. */
void text (juce::Graphics& g, const juce::String& s, juce::Point<float> centre, float height, float tracking = 0.0f);

/** A figure with a typographic minus sign. */
juce::String figure (int value);

/** An engraved or printed plus or minus sign centred on a point, sized like text of the height. */
juce::Path signPath (bool plus, juce::Point<float> centre, float height);

/** Text whose right (or left) end sits at x. */
void textAligned (juce::Graphics& g, const juce::String& s, float x, float y, float height, bool rightAligned, float tracking);

//==============================================================================
/** The screen-printed legends of the whole panel, in cream ink. */
void printLegends (Canvas& c);

/** The meters' black cases with their windows, and their shadows on the panel. */
void drawMeterCaseShadow (Canvas& c, int meter);
void drawMeterCase (Canvas& c, int meter);

/** The chassis seen through the opening: tubes, deck and the brass trim plate. */
void drawChassisOpening (Canvas& c, bool lit);

} // namespace art::panel
