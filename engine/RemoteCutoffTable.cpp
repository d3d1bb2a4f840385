#include "RemoteCutoffTable.h"

#include <cmath>

namespace ov
{

namespace
{
    constexpr int kNumSections = 48;
    constexpr int kNumPoints = 65536;
    constexpr double kKneeVolts = 0.35;   // softplus scale that rounds each section's cutoff
}

RemoteCutoffTable::RemoteCutoffTable()
{
    // Cutoff voltages spread geometrically from 1.8 V to 140 V.
    double cutoff[kNumSections];

    for (int k = 0; k < kNumSections; ++k)
        cutoff[k] = 1.8 * std::pow (77.77777777777777, (double) k / 47.0);

    // Each section is weighted by its share of the cutoff range and falls off as c^-2.2;
    // the two ends take the full one-sided difference.
    double weight[kNumSections];

    for (int k = 0; k < kNumSections; ++k)
    {
        double width;

        if (k == 0)
            width = cutoff[1] - cutoff[0];
        else if (k == kNumSections - 1)
            width = cutoff[k] - cutoff[k - 1];
        else
            width = (cutoff[k + 1] - cutoff[k - 1]) * 0.5;

        weight[k] = std::pow (cutoff[k], -2.2) * width;
    }

    const auto firstWeight = weight[0];

    for (auto& w : weight)
        w /= firstWeight;

    values.assign ((size_t) kNumPoints, 0.0);
    pointsPerVolt = 368.1741573033708;   // 65535 points over 178 V

    for (int j = 0; j < kNumPoints; ++j)
    {
        const auto x = (double) j / pointsPerVolt + kBottomVolts;
        double sum = 0.0;

        for (int k = 0; k < kNumSections; ++k)
        {
            auto h = (cutoff[k] + x) / kKneeVolts;

            // Above 30 the softplus equals its argument to double precision.
            if (h <= 30.0)
                h = std::log1p (std::exp (h));

            sum += weight[k] * std::pow (kKneeVolts * h, 1.5);
        }

        values[(size_t) j] = sum;
    }

    endSlope = (values[kNumPoints - 1] - values[kNumPoints - 2]) * pointsPerVolt;

    // The last point starts no segment that lookup() interpolates on.
    segments.resize ((size_t) kNumPoints);

    for (size_t j = 0; j < (size_t) kNumPoints; ++j)
        segments[j] = { values[j], j + 1 < (size_t) kNumPoints ? values[j + 1] - values[j] : 0.0 };
}

RemoteCutoffTable::~RemoteCutoffTable() = default;

const RemoteCutoffTable& RemoteCutoffTable::get()
{
    // Never destroyed: a host may call exit() while its audio thread is still reading the table.
    static const RemoteCutoffTable& t = *new RemoteCutoffTable();
    return t;
}

} // namespace ov
