#pragma once

// The faceplate layout's shapes as JUCE geometry, for code that draws or hit-tests with JUCE.

#include "FaceplateLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace layout
{
    inline juce::Rectangle<float> toJuce (Rect r) noexcept   { return { r.x, r.y, r.w, r.h }; }
    inline juce::Point<float> toJuce (Point p) noexcept      { return { p.x, p.y }; }
}
