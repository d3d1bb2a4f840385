#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orv
{
    /** Resamples an image onto a grid of destWidth x destHeight pixels, each destination pixel
        the average of the source it covers, weighted by covered area. Source pixel (x, y)
        covers the destination rectangle from (offsetX + x * scaleX, offsetY + y * scaleY), one
        scale wide and high; what lies outside the source counts as transparent black.

        Unlike bilinear sampling this keeps thin print and rules when shrinking by large
        factors. The result has the source's pixel format (ARGB stays premultiplied). Where a
        scale is above 1 (enlarging), it falls back to JUCE's high-quality interpolation.

        A scale or offset that is not finite, a scale that is not positive, or one so small or
        large that the mapping leaves any sane pixel range gives a transparent 1 x 1 image.
    */
    juce::Image areaAveraged (const juce::Image& source, int destWidth, int destHeight,
                              float scaleX, float scaleY, float offsetX = 0.0f, float offsetY = 0.0f);
}
