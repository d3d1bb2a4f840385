#include "Channel.h"
#include "RemoteCutoffTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double kFs = 176400.0;   // 4 x 44.1 kHz

    /** One ProcessPair call on two channels that are limiting hard (about 18 dB). */
    void processPairWhileLimiting (benchmark::State& state)
    {
        const auto latVert = state.range (0) != 0;
        const auto link = state.range (1) != 0;

        std::array<ov::Channel, 2> pair;

        for (auto& c : pair)
        {
            c.settings.threshold = 10.0f;
            c.settings.tcIndex = 5;
            c.prepare (kFs);
        }

        // A second of a 1 kHz / 1.3 kHz pair at 0.5, played in a loop.
        std::vector<double> left ((size_t) kFs), right ((size_t) kFs);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.5 * std::sin (2.0 * 3.141592653589793 * 1000.0 * (double) i / kFs);
            right[i] = 0.5 * std::sin (2.0 * 3.141592653589793 * 1300.0 * (double) i / kFs);
        }

        const ov::ProcessPair processPair { 2, false };
        double out[2] {};

        // Settle into limiting before timing.
        for (size_t i = 0; i < left.size(); ++i)
            processPair (pair, latVert, link, left[i], right[i], 0.0, 0.0, out);

        size_t i = 0;

        for (auto _ : state)
        {
            processPair (pair, latVert, link, left[i], right[i], 0.0, 0.0, out);
            benchmark::DoNotOptimize (out);

            if (++i == left.size())
                i = 0;
        }

        state.counters["grDb"] = pair[0].grDb;
        state.SetItemsProcessed (state.iterations());
    }

    /** Building the tube curve once, as the first channel of the process does. */
    void buildRemoteCutoffTable (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const ov::RemoteCutoffTable table;
            benchmark::DoNotOptimize (table.values.data());
        }
    }
}

BENCHMARK (processPairWhileLimiting)->ArgNames ({ "latVert", "link" })->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 });
BENCHMARK (buildRemoteCutoffTable)->Unit (benchmark::kMillisecond)->Iterations (5);
