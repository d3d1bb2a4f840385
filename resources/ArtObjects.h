#pragma once

// The objects of the faceplate, each drawn by one routine so that the panel and the separate
// layers (lit faces, lamp, screw frames) show exactly the same thing.

#include "ArtCommon.h"

namespace art
{

enum class Metal { nickel, brass, blackPlastic };

/** A slotted screw head of the given radius, centre at (0, 0), slot turned by slotAngle degrees. */
Rgba shadeScrew (float dx, float dy, float radius, float slotAngle, Metal metal);

/** The pilot jewel, centre at (0, 0): faceted red glass, dark or lit from behind. */
Rgba shadeJewel (float dx, float dy, float radius, bool lit);

/** Which light sources of the panel are on. */
struct PanelLights
{
    bool chassis = false;
    bool meters = false;
};

/** The whole faceplate, or the part of it that the canvas covers (its origin in artwork px). */
void renderPanel (Canvas& canvas, PanelLights lights);

/** One VU meter face (0 upper, 1 lower) painted over the window area of the canvas. */
void renderMeterFace (Canvas& canvas, int meter, bool lit);

/** Layers drawn over the panel by the editor. */
Canvas renderGlass (int meter);
Canvas renderBloom (int meter);
Canvas renderFaceLit (int meter);
Canvas renderLampOn();
Canvas renderChassisLit();
Canvas renderKnob (bool staticLayer);
Canvas renderSwitchPointer (const layout::SwitchGeometry& geometry);
Canvas renderSwitchShadow (const layout::SwitchGeometry& geometry);
Canvas renderScrewSheet (int sheet);
Canvas renderBarWear();

} // namespace art
