#pragma once

// Shared pieces of the artwork generator: float canvases, coverage masks, blur, noise, shading
// and text helpers. Every routine is deterministic: noise comes from integer hashes of pixel
// coordinates, and parallel loops split rows into fixed bands that do not depend on timing.

#include <juce_graphics/juce_graphics.h>

#include "FaceplateGeometry.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace art
{

constexpr float kPi = 3.14159265358979f;

inline float degToRad (float degrees)     { return degrees * kPi / 180.0f; }
inline float clamp01 (float v)            { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float mix (float a, float b, float t) { return a + (b - a) * t; }
inline float smooth (float e0, float e1, float x)
{
    const auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

/** A point at a radius and an angle (degrees, 0 along +x, clockwise on screen) from a centre. */
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angleDegrees)
{
    const auto a = degToRad (angleDegrees);
    return { centre.x + radius * std::cos (a), centre.y + radius * std::sin (a) };
}

//==============================================================================
/** A colour with premultiplied alpha, in linear-ish 0..1 floats. */
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;

    static Rgba opaque (float r, float g, float b)             { return { r, g, b, 1.0f }; }
    static Rgba straight (float r, float g, float b, float a)  { return { r * a, g * a, b * a, a }; }

    Rgba operator* (float k) const        { return { r * k, g * k, b * k, a * k }; }
    Rgba operator+ (const Rgba& o) const  { return { r + o.r, g + o.g, b + o.b, a + o.a }; }
};

/** Source over destination, both premultiplied. */
inline Rgba over (const Rgba& top, const Rgba& bottom)
{
    const auto k = 1.0f - top.a;
    return { top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k };
}

/** A floating-point canvas placed at an origin in artwork (or image) coordinates. */
struct Canvas
{
    Canvas (int width, int height, int originX = 0, int originY = 0);

    int w, h, ox, oy;
    std::vector<Rgba> px;

    bool contains (int gx, int gy) const  { return gx >= ox && gy >= oy && gx < ox + w && gy < oy + h; }
    Rgba& at (int gx, int gy)             { return px[(size_t) ((gy - oy) * w + (gx - ox))]; }
    const Rgba& at (int gx, int gy) const { return px[(size_t) ((gy - oy) * w + (gx - ox))]; }
    juce::Rectangle<int> area() const     { return { ox, oy, w, h }; }

    void fill (Rgba colour);
    juce::Image toImage (bool withAlpha) const;
    static Canvas fromImage (const juce::Image& image, int originX = 0, int originY = 0);
};

//==============================================================================
/** Coverage 0..1 over an area of the global coordinate space. */
struct Mask
{
    Mask() = default;
    Mask (juce::Rectangle<int> area);

    juce::Rectangle<int> bounds;
    std::vector<float> v;

    float at (int gx, int gy) const
    {
        const auto x = gx - bounds.getX(), y = gy - bounds.getY();

        if (x < 0 || y < 0 || x >= bounds.getWidth() || y >= bounds.getHeight())
            return 0.0f;

        return v[(size_t) (y * bounds.getWidth() + x)];
    }

    float& ref (int gx, int gy)  { return v[(size_t) ((gy - bounds.getY()) * bounds.getWidth() + gx - bounds.getX())]; }
};

/** Draws with JUCE into a mask covering the given area (global coordinates, antialiased). */
Mask drawMask (juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw);

/** Three box passes approximating a Gaussian of roughly the given radius. */
void blur (Mask& mask, float radius);

/** A copy of the mask moved by whole pixels. */
Mask shifted (const Mask& mask, int dx, int dy);

/** Paints a colour (straight, with alpha) through a mask onto a canvas. */
void paintMask (Canvas& canvas, const Mask& mask, juce::Colour colour, float opacity = 1.0f);

/** Paints through a mask with a colour chosen per pixel (premultiplied, times the coverage). */
void paintMask (Canvas& canvas, const Mask& mask, const std::function<Rgba (int gx, int gy)>& colourAt);

/** Multiplies the canvas colour by (1 - k * coverage) (darkening) or brightens toward white. */
void darken (Canvas& canvas, const Mask& mask, float amount);

//==============================================================================
/** Runs body (row) for rows [0, count) in fixed bands on a few threads. */
void parallelRows (int count, const std::function<void (int)>& body);

/** Per pixel over an area of the canvas: shade returns a premultiplied colour to lay over it. */
void shadeArea (Canvas& canvas, juce::Rectangle<int> area, int supersample,
                const std::function<Rgba (float gx, float gy)>& shade);

//==============================================================================
uint32_t hash (int x, int y, uint32_t seed);
inline float hash01 (int x, int y, uint32_t seed) { return (float) (hash (x, y, seed) >> 8) / 16777216.0f; }

/** Smooth value noise in 0..1 with features about one unit apart. */
float valueNoise (float x, float y, uint32_t seed);

/** A few octaves of value noise, 0..1. */
float fbm (float x, float y, uint32_t seed, int octaves);

/** A fixed-seed 48-bit generator for scattering details. */
struct Lcg
{
    uint64_t state;
    explicit Lcg (uint64_t seed) : state (seed) {}
    float next()
    {
        state = (state * 25214903917ULL + 11ULL) & ((1ULL << 48) - 1ULL);
        return (float) (uint32_t) (state >> 16) / 4294967296.0f;
    }
};

//==============================================================================
/** A small 3-vector for surface normals. */
struct Vec3
{
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3 (float xIn, float yIn, float zIn) : x (xIn), y (yIn), z (zIn) {}

    float operator* (const Vec3& o) const  { return x * o.x + y * o.y + z * o.z; }
    Vec3 operator+ (const Vec3& o) const   { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 normalised() const
    {
        const auto len = std::sqrt (x * x + y * y + z * z);
        return len > 0.0f ? Vec3 { x / len, y / len, z / len } : Vec3 { 0.0f, 0.0f, 1.0f };
    }
};

//==============================================================================
/** A soft studio light from the upper left, shared by every rendered object. */
struct Shading
{
    static Vec3 light();
    static float diffuse (Vec3 n);
    static float specular (Vec3 n, float power);
    /** Brightness of a soft overhead environment reflected by a mirror-like surface. */
    static float environment (Vec3 n);
};

/** Signed distance to a rounded rectangle (negative inside). */
float roundRectDistance (float x, float y, juce::Rectangle<float> r, float radius);

//==============================================================================
/** The dial typeface (Roboto Regular), loaded once. */
juce::Typeface::Ptr dialTypeface();
juce::Font dialFont (float height);

/** Draws a line of text centred on a point, optionally with extra tracking between letters. */
void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                      float height, float tracking = 0.0f);

/** Text as a path centred on a point, with the given tracking. */
juce::Path textPath (const juce::String& text, juce::Point<float> centre, float height, float tracking = 0.0f);

} // namespace art
