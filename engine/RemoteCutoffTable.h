#pragma once

#include <cstddef>
#include <vector>

namespace ov
{

/** The characteristic of one remote-cutoff (variable-mu) tube: plate current against grid
    voltage, evaluated once per process on a fine grid over -170 V ... +8 V and read back by
    linear interpolation.

    There is exactly one table, reached through get(); it is read-only once built and shared by
    every channel of every processor in the process.
*/
class RemoteCutoffTable final
{
public:
    RemoteCutoffTable();
    ~RemoteCutoffTable();

    /** The one table of the process, built on the first call (thread-safe) and never destroyed. */
    static const RemoteCutoffTable& get();

    /** The curve at a grid voltage in volts. Flat below -170 V, extrapolated linearly from the
        last grid point above it. Allocates nothing and calls no transcendental functions. */
    inline double lookup (double x) const noexcept
    {
        const auto a = (x - kBottomVolts) * pointsPerVolt;

        // Written as "not above 0" so that a NaN also lands on the flat floor instead of
        // reaching the integer conversion below.
        if (! (a > 0.0))
            return values.front();

        const auto numValues = values.size();

        if (a >= (double) (numValues - 2))
            return (x - kTopVolts) * endSlope + values.back();

        const auto i = (size_t) a;
        const auto frac = a - (double) i;
        const auto& segment = segments[i];
        return segment.value + segment.step * frac;
    }

    static constexpr double kBottomVolts = -170.0;   // the first grid point
    static constexpr double kTopVolts = 8.0;         // the last grid point

    double pointsPerVolt = 65535.0 / 178.0;
    double endSlope = 0.0;
    std::vector<double> values;

    /** Each grid point with the difference to the next one, taken once as lookup() would take
        it, so one lookup reads one pair and subtracts nothing. */
    struct Segment
    {
        double value, step;
    };

    std::vector<Segment> segments;

    RemoteCutoffTable (const RemoteCutoffTable&) = delete;
    RemoteCutoffTable& operator= (const RemoteCutoffTable&) = delete;
};

} // namespace ov
