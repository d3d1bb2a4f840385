#pragma once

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

    /** The one table of the process, built on the first call (thread-safe). */
    static const RemoteCutoffTable& get();

    /** The curve at a grid voltage in volts. Flat below -170 V, extrapolated linearly from the
        last grid point above it. Allocates nothing and calls no transcendental functions. */
    double lookup (double x) const noexcept;

    double pointsPerVolt = 65535.0 / 178.0;
    double endSlope = 0.0;
    std::vector<double> values;

    RemoteCutoffTable (const RemoteCutoffTable&) = delete;
    RemoteCutoffTable& operator= (const RemoteCutoffTable&) = delete;
};

} // namespace ov
