/*
 * Provides the float-image toolkit that the artwork renderers build on. Canvases hold
 * premultiplied Rgba pixels and convert to and from JUCE images. Masks of 0..1 coverage are
 * rasterised with JUCE Graphics, softened by separable box passes and composited onto canvases
 * with over. Per-pixel loops go through parallelRows, which cuts rows into bands that depend only
 * on the row count, so the callbacks passed to paintMask and shadeArea may run concurrently on
 * different rows. Noise comes from an integer hash of lattice coordinates and a seed, so values
 * depend only on their inputs. Shading helpers share one fixed light, and the text helpers load
 * the dial font once.
 */
#include "ArtCommon.h"
#include "../editor/JuceCompat.h"

#include <algorithm>
#include <thread>

namespace art
{

//==============================================================================
Canvas::Canvas (int width, int height, int originX, int originY)
    : w (width), h (height), ox (originX), oy (originY), px ((size_t) (width * height))
{
}

// Overwrites every pixel, alpha included; fill ({}) clears the canvas to transparent.
void Canvas::fill (Rgba colour)
{
    std::fill (px.begin(), px.end(), colour);
}

// Maps 0..1 to 0..255 by rounding and clamps anything outside: 0.5 gives lround (127.5) = 128, and
// 1.2 gives 255.
static uint8_t toByte (float v)
{
    return (uint8_t) juce::jlimit (0, 255, (int) std::lround (v * 255.0f));
}

juce::Image Canvas::toImage (bool withAlpha) const
{
    // The final argument clears the new image, so it starts zeroed before any rows are written.
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    // Rows run on several threads. Each writes only its own row of the bitmap, and px is only
    // read.
    parallelRows (h, [&] (int y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto& p = px[(size_t) (y * w + x)];
            auto* dest = data.getPixelPointer (x, y);

            if (withAlpha)
            {
                // Stored premultiplied; keep every channel within its alpha.
                const auto a = toByte (p.a);
                auto channel = [a] (float v) { return std::min (toByte (v), a); };
                // JUCE's PixelARGB holds premultiplied values, so the clamped premultiplied
                // channels go in without conversion.
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (a, channel (p.r), channel (p.g), channel (p.b));
            }
            else
            {
                // Without alpha, the premultiplied channels are written as they are, which equals
                // the colour composited over black.
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (255, toByte (p.r), toByte (p.g), toByte (p.b));
            }
        }
    });

    return image;
}

// Reads serially. getPixelColour returns unpremultiplied components, and straight multiplies them
// back by alpha so the canvas stays premultiplied.
Canvas Canvas::fromImage (const juce::Image& image, int originX, int originY)
{
    Canvas c (image.getWidth(), image.getHeight(), originX, originY);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < c.h; ++y)
    {
        for (int x = 0; x < c.w; ++x)
        {
            const auto colour = data.getPixelColour (x, y);
            c.px[(size_t) (y * c.w + x)] = Rgba::straight (colour.getFloatRed(), colour.getFloatGreen(),
                                                           colour.getFloatBlue(), colour.getFloatAlpha());
        }
    }

    return c;
}

//==============================================================================
Mask::Mask (juce::Rectangle<int> area)
    : bounds (area), v ((size_t) (area.getWidth() * area.getHeight()), 0.0f)
{
}

Mask drawMask (juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& draw)
{
    Mask mask (area);

    // An empty area returns a mask with no values, and its at() reads 0 everywhere.
    if (area.isEmpty())
        return mask;

    // A cleared single-channel image starts at zero coverage everywhere.
    juce::Image image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics g (image);
        // Shifting the origin lets draw work in global coordinates: the area's top-left corner
        // lands on image pixel (0, 0).
        g.setOrigin (-area.getPosition());
        g.setColour (juce::Colours::white);
        draw (g);
    }

    // The Graphics object above is destroyed at its closing brace, so all drawing has finished
    // before the bitmap is read.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    // Each byte of the single-channel image is coverage, and 255 becomes 1.0.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            mask.v[(size_t) (y * area.getWidth() + x)] = (float) *data.getPixelPointer (x, y) / 255.0f;

    return mask;
}

static void boxPass (std::vector<float>& data, int w, int h, int radius, bool horizontal)
{
    if (radius < 1)
        return;

    // Horizontal passes walk rows of length w. Vertical passes walk columns of length h, stepping
    // through data with stride w.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;

    parallelRows (lines, [&] (int line)
    {
        // The line is copied first because results are written back into data while later outputs
        // still need the unblurred neighbours.
        std::vector<float> src ((size_t) length);

        for (int i = 0; i < length; ++i)
            src[(size_t) i] = horizontal ? data[(size_t) (line * w + i)] : data[(size_t) (i * w + line)];

        // Running sums in double keep long lines exact enough to stay deterministic and clean.
        double acc = 0.0;
        std::vector<double> prefix ((size_t) length + 1);
        prefix[0] = 0.0;

        for (int i = 0; i < length; ++i)
        {
            acc += src[(size_t) i];
            prefix[(size_t) i + 1] = acc;
        }

        // The divisor stays 2r+1 even where the window is cut off at the line's ends. With r = 2,
        // a line of ones gives 3/5 = 0.6 at its first sample, 0.8 at the second and 1 from the
        // third on.
        const double norm = 1.0 / (2 * radius + 1);

        for (int i = 0; i < length; ++i)
        {
            const int lo = std::max (0, i - radius);
            const int hi = std::min (length, i + radius + 1);
            const auto value = (float) ((prefix[(size_t) hi] - prefix[(size_t) lo]) * norm);

            if (horizontal)
                data[(size_t) (line * w + i)] = value;
            else
                data[(size_t) (i * w + line)] = value;
        }
    });
}

void blur (Mask& mask, float radius)
{
    // Three box passes of width about radius each give a close Gaussian.
    const int r = std::max (1, (int) std::lround (radius * 0.6f));
    const int w = mask.bounds.getWidth(), h = mask.bounds.getHeight();

    for (int pass = 0; pass < 3; ++pass)
    {
        boxPass (mask.v, w, h, r, true);
        boxPass (mask.v, w, h, r, false);
    }
}

Mask shifted (const Mask& mask, int dx, int dy)
{
    // Only the bounds move and the values are copied unchanged. After a shift by (10, 16), at()
    // reads the value that sat 10 left and 16 up.
    Mask result = mask;
    result.bounds = mask.bounds.translated (dx, dy);
    return result;
}

void paintMask (Canvas& canvas, const Mask& mask, juce::Colour colour, float opacity)
{
    // The straight JUCE colour becomes premultiplied with its alpha scaled by opacity, so opaque
    // black at opacity 0.45 gives a = 0.45.
    const auto c = Rgba::straight (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                                   colour.getFloatAlpha() * opacity);
    paintMask (canvas, mask, [c] (int, int) { return c; });
}

void paintMask (Canvas& canvas, const Mask& mask, const std::function<Rgba (int, int)>& colourAt)
{
    // Only pixels that lie in both the mask and the canvas are visited, so a mask may extend past
    // the canvas.
    const auto area = mask.bounds.getIntersection (canvas.area());

    parallelRows (area.getHeight(), [&] (int row)
    {
        const int gy = area.getY() + row;

        for (int gx = area.getX(); gx < area.getRight(); ++gx)
        {
            const auto m = mask.at (gx, gy);

            // Zero coverage is skipped, so colourAt is not called there. colourAt can be called
            // from several threads at once.
            if (m <= 0.0f)
                continue;

            auto& p = canvas.at (gx, gy);
            // The colour is scaled by coverage, alpha included, before compositing: coverage 0.5
            // halves every channel.
            p = over (colourAt (gx, gy) * m, p);
        }
    });
}

void darken (Canvas& canvas, const Mask& mask, float amount)
{
    const auto area = mask.bounds.getIntersection (canvas.area());

    parallelRows (area.getHeight(), [&] (int row)
    {
        const int gy = area.getY() + row;

        for (int gx = area.getX(); gx < area.getRight(); ++gx)
        {
            // The sign of amount picks the direction: positive darkens, negative brightens. Mask
            // coverage scales the strength.
            const auto m = mask.at (gx, gy) * amount;

            if (m == 0.0f)
                continue;

            auto& p = canvas.at (gx, gy);

            if (m > 0.0f)
            {
                // Alpha is kept. Amount 0.3 at full coverage leaves 70% of each channel.
                const auto k = 1.0f - m;
                p = { p.r * k, p.g * k, p.b * k, p.a };
            }
            else
            {
                // Each channel moves toward p.a, which is white at the pixel's premultiplied
                // alpha, so k = 1 gives white.
                const auto k = -m;
                p = { p.r + (p.a - p.r) * k, p.g + (p.a - p.g) * k, p.b + (p.a - p.b) * k, p.a };
            }
        }
    });
}

//==============================================================================
void parallelRows (int count, const std::function<void (int)>& body)
{
    if (count <= 0)
        return;

    constexpr int kBands = 8;

    // Fewer than 64 rows run inline on the calling thread, in order.
    if (count < 64)
    {
        for (int i = 0; i < count; ++i)
            body (i);

        return;
    }

    std::vector<std::thread> threads;

    for (int band = 0; band < kBands; ++band)
    {
        // Band edges depend only on count. For count 100 they are 0, 12, 25, 37, 50, 62, 75, 87
        // and 100.
        const int start = count * band / kBands;
        const int end = count * (band + 1) / kBands;

        // Each thread holds body by reference, which works because every thread is joined before
        // the function returns.
        threads.emplace_back ([start, end, &body]
        {
            for (int i = start; i < end; ++i)
                body (i);
        });
    }

    for (auto& t : threads)
        t.join();
}

void shadeArea (Canvas& canvas, juce::Rectangle<int> area, int supersample,
                const std::function<Rgba (float, float)>& shade)
{
    area = area.getIntersection (canvas.area());
    // There are n samples per axis, placed at subpixel centres: n = 3 gives offsets 1/6, 1/2 and
    // 5/6. inv averages the n*n results.
    const int n = std::max (1, supersample);
    const float inv = 1.0f / (float) (n * n);

    parallelRows (area.getHeight(), [&] (int row)
    {
        const int gy = area.getY() + row;

        for (int gx = area.getX(); gx < area.getRight(); ++gx)
        {
            Rgba sum;

            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    sum = sum + shade ((float) gx + ((float) sx + 0.5f) / (float) n,
                                       (float) gy + ((float) sy + 0.5f) / (float) n);

            sum = sum * inv;

            // Pixels whose averaged colour is fully transparent are left untouched.
            if (sum.a > 0.0f)
            {
                auto& p = canvas.at (gx, gy);
                p = over (sum, p);
            }
        }
    });
}

//==============================================================================
uint32_t hash (int x, int y, uint32_t seed)
{
    // Mixes the coordinates and the seed into 32 bits with multiplies, xors and shifts, so equal
    // inputs always give equal output.
    auto h = (uint32_t) x * 0x8da6b343u ^ (uint32_t) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Hashes the four lattice corners around the point and blends them with smoothstep weights. x =
// 2.25 gives ix = 2, tx = 0.25 and sx = 0.0625 * 2.5 = 0.15625. floor keeps negative inputs in the
// correct cell: x = -0.5 gives ix = -1.
float valueNoise (float x, float y, uint32_t seed)
{
    const auto fx = std::floor (x), fy = std::floor (y);
    const int ix = (int) fx, iy = (int) fy;
    const auto tx = x - fx, ty = y - fy;
    const auto sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);

    const auto a = hash01 (ix, iy, seed), b = hash01 (ix + 1, iy, seed);
    const auto c = hash01 (ix, iy + 1, seed), d = hash01 (ix + 1, iy + 1, seed);
    return mix (mix (a, b, sx), mix (c, d, sx), sy);
}

float fbm (float x, float y, uint32_t seed, int octaves)
{
    // Each octave halves its amplitude, roughly doubles the frequency and takes its own seed.
    // Dividing by the summed amplitudes (0.875 for three octaves) keeps the result in 0..1. The
    // non-integer scale and the offsets keep the octave lattices from lining up.
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amp * valueNoise (x, y, seed + (uint32_t) i * 101u);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        amp *= 0.5f;
    }

    return sum / norm;
}

//==============================================================================
Vec3 Shading::light()
{
    // Normalised on every call. Negative x and y point left and up on screen, and positive z
    // points toward the viewer.
    return Vec3 (-0.42f, -0.62f, 0.66f).normalised();
}

float Shading::diffuse (Vec3 n)
{
    // Lambert term, which is zero for normals facing away from the light.
    return std::max (0.0f, n * light());
}

float Shading::specular (Vec3 n, float power)
{
    // Blinn-Phong, using the half vector between the light and a viewer along +z. A higher power
    // gives a tighter highlight.
    const auto half = (light() + Vec3 (0.0f, 0.0f, 1.0f)).normalised();
    return std::pow (std::max (0.0f, n * half), power);
}

float Shading::environment (Vec3 n)
{
    // A large soft box above and to the left, a darker room below.
    const auto up = clamp01 (0.5f - 0.62f * n.y - 0.25f * n.x);
    // A flat normal (0, 0, 1) gives up = 0.5 and a result of 0.12 + 0.88 * 0.25 = 0.34. A normal
    // facing up the screen, (0, -1, 0), clamps up to 1 and gives 1.0.
    return 0.12f + 0.88f * up * up;
}

float roundRectDistance (float x, float y, juce::Rectangle<float> r, float radius)
{
    const auto cx = r.getCentreX(), cy = r.getCentreY();
    const auto qx = std::abs (x - cx) - (r.getWidth() * 0.5f - radius);
    const auto qy = std::abs (y - cy) - (r.getHeight() * 0.5f - radius);
    const auto ox = std::max (qx, 0.0f), oy = std::max (qy, 0.0f);
    // Folds the point into one quadrant around the centre and measures against the corner circles.
    // For a 100 x 50 rectangle with radius 10, the centre gives qx = -40 and qy = -15, so the
    // result is -15 - 10 = -25, the distance to the long sides.
    return std::sqrt (ox * ox + oy * oy) + std::min (std::max (qx, qy), 0.0f) - radius;
}

//==============================================================================
juce::Typeface::Ptr dialTypeface()
{
    // A function-local static: the file is read and the typeface built on the first call only, and
    // the language makes that initialisation happen once even with concurrent callers.
    static juce::Typeface::Ptr face = []
    {
        juce::MemoryBlock data;
        juce::File (ORV_DIAL_FONT_FILE).loadFileAsData (data);
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }();

    return face;
}

juce::Font dialFont (float height)
{
    return orv::compat::makeFont (dialTypeface(), height);
}

juce::Path textPath (const juce::String& text, juce::Point<float> centre, float height, float tracking)
{
    const auto font = dialFont (height);
    juce::GlyphArrangement glyphs;
    // Glyphs are laid out with their baseline at y = 0, starting at x = 0.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // Extra space between letters, as screen-printed legends are set.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph (i).moveBy ((float) i * tracking, 0.0f);

    juce::Path path;
    glyphs.createPath (path);

    // Centre on the ink of capitals: the baseline sits at cap height / 2 below the centre.
    const auto width = glyphs.getNumGlyphs() > 0
                           ? glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getRight() - glyphs.getGlyph (0).getLeft()
                           : 0.0f;
    const auto capHeight = height * 0.711f / 1.172f;
    path.applyTransform (juce::AffineTransform::translation (centre.x - width * 0.5f, centre.y + capHeight * 0.5f));
    return path;
}

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                      float height, float tracking)
{
    g.fillPath (textPath (text, centre, height, tracking));
}

} // namespace art
