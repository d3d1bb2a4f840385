#include "DeviceImage.h"

#include <cmath>
#include <vector>

namespace
{
    // For each destination pixel along one axis: the first source pixel it covers and the
    // share of the destination pixel that each covered source pixel fills.
    struct Taps
    {
        std::vector<int> first, count;
        std::vector<float> weights;
        std::vector<int> start;   // index of each destination pixel's first weight
    };

    Taps makeTaps (int destSize, int sourceSize, float scale, float offset)
    {
        Taps taps;
        taps.first.resize ((size_t) destSize);
        taps.count.resize ((size_t) destSize);
        taps.start.resize ((size_t) destSize);

        for (int x = 0; x < destSize; ++x)
        {
            // The destination pixel [x, x + 1) in source coordinates.
            const auto lo = ((double) x - (double) offset) / (double) scale;
            const auto hi = ((double) x + 1.0 - (double) offset) / (double) scale;
            const auto i0 = juce::jmax (0, (int) std::floor (lo));
            const auto i1 = juce::jmin (sourceSize, (int) std::ceil (hi));

            taps.first[(size_t) x] = i0;
            taps.start[(size_t) x] = (int) taps.weights.size();

            for (int i = i0; i < i1; ++i)
            {
                const auto overlap = juce::jmin (hi, (double) i + 1.0) - juce::jmax (lo, (double) i);
                taps.weights.push_back ((float) (juce::jmax (0.0, overlap) * (double) scale));
            }

            taps.count[(size_t) x] = juce::jmax (0, i1 - i0);
        }

        return taps;
    }

    // Far beyond any editor size, yet inside the int conversions here and the fixed-point
    // coordinates of JUCE's edge tables.
    constexpr double kMaxCoordinate = 1 << 20;

    /** Whether one axis maps sanely both ways: the destination, in source pixels, and the
        source, in destination pixels, stay within the coordinates above. */
    bool isSoundMapping (int destSize, int sourceSize, float scale, float offset) noexcept
    {
        if (! std::isfinite (scale) || ! std::isfinite (offset) || ! (scale > 0.0f))
            return false;

        const auto reach = std::abs ((double) offset) + (double) juce::jmax (destSize, sourceSize);
        return reach / (double) scale <= kMaxCoordinate && reach * (double) scale <= kMaxCoordinate;
    }
}

juce::Image orv::areaAveraged (const juce::Image& source, int destWidth, int destHeight,
                               float scaleX, float scaleY, float offsetX, float offsetY)
{
    const auto format = source.isValid() ? source.getFormat() : juce::Image::ARGB;

    // A degenerate scale or offset draws nothing, as a zero size does.
    if (source.isValid()
        && ! (isSoundMapping (destWidth, source.getWidth(), scaleX, offsetX)
              && isSoundMapping (destHeight, source.getHeight(), scaleY, offsetY)))
        return juce::Image (format, 1, 1, true);

    juce::Image dest (format, juce::jmax (1, destWidth), juce::jmax (1, destHeight), true);

    if (! source.isValid())
        return dest;

    if (scaleX > 1.0f || scaleY > 1.0f)
    {
        juce::Graphics g (dest);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (source, juce::AffineTransform::scale (scaleX, scaleY).translated (offsetX, offsetY));
        return dest;
    }

    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::writeOnly);

    const auto channels = src.pixelStride;
    const auto w = dest.getWidth();
    const auto h = dest.getHeight();
    const auto columns = makeTaps (w, source.getWidth(), scaleX, offsetX);
    const auto rows = makeTaps (h, source.getHeight(), scaleY, offsetY);

    std::vector<float> filtered ((size_t) (w * channels));
    std::vector<float> sum ((size_t) (w * channels));
    int filteredRow = -1;

    auto filterRow = [&] (int y)
    {
        if (y == filteredRow)
            return;

        const auto* line = src.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            const auto n = columns.count[(size_t) x];
            const auto* wt = columns.weights.data() + columns.start[(size_t) x];
            const auto* p = line + columns.first[(size_t) x] * channels;
            auto* acc = filtered.data() + x * channels;

            for (int c = 0; c < channels; ++c)
                acc[c] = 0.0f;

            for (int i = 0; i < n; ++i, p += channels)
                for (int c = 0; c < channels; ++c)
                    acc[c] += wt[i] * (float) p[c];
        }

        filteredRow = y;
    };

    for (int y = 0; y < h; ++y)
    {
        std::fill (sum.begin(), sum.end(), 0.0f);

        const auto n = rows.count[(size_t) y];
        const auto* wt = rows.weights.data() + rows.start[(size_t) y];

        for (int i = 0; i < n; ++i)
        {
            filterRow (rows.first[(size_t) y] + i);

            for (size_t j = 0; j < sum.size(); ++j)
                sum[j] += wt[i] * filtered[j];
        }

        // Premultiplied channels stay at or below alpha: each is the same weighted sum, and
        // rounding keeps the order.
        auto* line = out.getLinePointer (y);

        for (size_t j = 0; j < sum.size(); ++j)
            line[j] = (juce::uint8) juce::jlimit (0, 255, (int) (sum[j] + 0.5f));
    }

    return dest;
}
