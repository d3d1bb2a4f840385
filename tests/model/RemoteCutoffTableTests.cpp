#include "Channel.h"
#include "RemoteCutoffTable.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    const ov::RemoteCutoffTable& table() { return ov::RemoteCutoffTable::get(); }

    /** The grid voltage of a fractional grid position. */
    double voltsAt (double position) { return position / table().pointsPerVolt - 170.0; }
}

TEST (RemoteCutoffTable, GridSpansMinus170To8Volts)
{
    const auto& t = table();
    ASSERT_EQ (t.values.size(), 65536u);
    EXPECT_DOUBLE_EQ (t.pointsPerVolt, 65535.0 / 178.0);
    EXPECT_NEAR (voltsAt (0.0), -170.0, 1e-12);
    EXPECT_NEAR (voltsAt (65535.0), 8.0, 1e-12);
}

TEST (RemoteCutoffTable, ReferenceValues)
{
    const auto& t = table();

    EXPECT_NEAR (t.values[0] / 1.5e-59, 1.0, 0.05);   // effectively zero, but positive
    EXPECT_GT (t.values[0], 0.0);

    struct Case { const char* what; double value, expected, tolerance; };
    const Case cases[] {
        { "f(-1)",         t.lookup (-1.0),     201.45, 0.005 },
        { "f(0)",          t.lookup (0.0),      228.73, 0.005 },
        { "values[65535]", t.values[65535],     552.62, 0.005 },
        { "endSlope",      t.endSlope,          49.55,  0.005 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.value, c.expected, c.tolerance) << c.what;
}

TEST (RemoteCutoffTable, RisesStrictlyOverTheWholeGrid)
{
    const auto& v = table().values;

    for (size_t j = 1; j < v.size(); ++j)
        ASSERT_GT (v[j], v[j - 1]) << "at grid point " << j;
}

TEST (RemoteCutoffTable, FlatBelowTheGrid)
{
    const auto& t = table();
    const double below[] { -170.0, -170.0001, -500.0, -1.0e300, -std::numeric_limits<double>::infinity() };

    for (auto x : below)
        EXPECT_EQ (t.lookup (x), t.values[0]) << "x = " << x;
}

TEST (RemoteCutoffTable, NaNLandsOnTheFloorInsteadOfIndexing)
{
    const auto& t = table();
    EXPECT_EQ (t.lookup (std::numeric_limits<double>::quiet_NaN()), t.values[0]);
}

TEST (RemoteCutoffTable, ExtrapolatesLinearlyAboveTheGrid)
{
    const auto& t = table();

    EXPECT_EQ (t.lookup (8.0), t.values[65535]);
    EXPECT_DOUBLE_EQ (t.lookup (10.0), t.values[65535] + 2.0 * t.endSlope);
    EXPECT_DOUBLE_EQ (t.lookup (108.0), t.values[65535] + 100.0 * t.endSlope);
    EXPECT_TRUE (std::isfinite (t.lookup (1.0e300)));
}

TEST (RemoteCutoffTable, InterpolatesBetweenGridPoints)
{
    const auto& t = table();

    for (int j : { 1, 1000, 32768, 62000, 65533 })
    {
        const auto mid = 0.5 * (t.values[(size_t) j] + t.values[(size_t) j - 1]);
        EXPECT_NEAR (t.lookup (voltsAt (j - 0.5)), mid, 1e-9 * mid) << "j = " << j;
        EXPECT_NEAR (t.lookup (voltsAt (j)), t.values[(size_t) j], 1e-9 * t.values[(size_t) j]) << "j = " << j;
    }
}

TEST (RemoteCutoffTable, ContinuousAcrossTheSwitchToExtrapolation)
{
    const auto& t = table();
    const auto last = t.values[65535];
    const auto beforeLast = t.values[65534];
    const auto thirdLast = t.values[65533];

    // Position 65533.9 still interpolates over the interval below the switch-over...
    const auto below = t.lookup (voltsAt (65533.9));
    EXPECT_NEAR (below, thirdLast + 0.9 * (beforeLast - thirdLast), 1e-9);

    // ...and 65534.1 already extrapolates from the last point, which lies on the same line as
    // interpolation over the last interval.
    const auto above = t.lookup (voltsAt (65534.1));
    EXPECT_NEAR (above, beforeLast + 0.1 * (last - beforeLast), 1e-9);

    // No step at the switch-over itself: 2e-6 grid positions apart the curve moves by 2e-6 of
    // the last interval, and not by more.
    const auto across = t.lookup (voltsAt (65534.0 + 1e-6)) - t.lookup (voltsAt (65534.0 - 1e-6));
    EXPECT_NEAR (across, 2e-6 * (last - beforeLast), 1e-9);
    EXPECT_NEAR (t.lookup (voltsAt (65534.0)), beforeLast, 1e-9);
}

TEST (RemoteCutoffTable, CalibrationAtTheBiasPoint)
{
    const ov::Channel c;

    EXPECT_NEAR (c.gm0, 24.989, 0.0005);
    EXPECT_DOUBLE_EQ (c.halfInvGm0, 1.0 / (2.0 * c.gm0));
    EXPECT_NEAR (c.pairRatio, 1.00372, 0.000005);

    // The slope agrees with a central difference of the raw curve at -1 V.
    const auto& t = table();
    EXPECT_NEAR (c.gm0, (t.lookup (-0.99) - t.lookup (-1.01)) / 0.02, 0.01);
}

namespace
{
    /** Eight threads make their first calls of get() at once: each asks for the table and builds
        a channel, which calibrates against it. True when all saw one table and calibrated alike. */
    bool concurrentFirstCallersShareOneTable()
    {
        constexpr int numThreads = 8;
        std::vector<const ov::RemoteCutoffTable*> seen (numThreads, nullptr);
        std::vector<std::optional<ov::Channel>> channels (numThreads);
        std::vector<std::thread> threads;
        std::atomic<bool> go { false };

        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([&, i]
            {
                while (! go.load())
                    std::this_thread::yield();

                seen[(size_t) i] = &ov::RemoteCutoffTable::get();
                channels[(size_t) i].emplace();
            });

        go = true;

        for (auto& th : threads)
            th.join();

        const auto* first = &ov::RemoteCutoffTable::get();
        const auto& reference = *channels[0];
        bool same = true;

        for (int i = 0; i < numThreads; ++i)
        {
            const auto& c = *channels[(size_t) i];
            same = same && seen[(size_t) i] == first && c.gm0 == reference.gm0
                        && c.halfInvGm0 == reference.halfInvGm0 && c.pairRatio == reference.pairRatio;
        }

        return same;
    }
}

TEST (RemoteCutoffTable, OneTableSharedByConcurrentFirstCallers)
{
    // The first calls have to be the process's first: they run in a fresh child process (the
    // "threadsafe" style starts the test binary again for this test alone), wherever this test
    // runs in its own process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            const auto shared = concurrentFirstCallersShareOneTable();
            std::fputs (shared ? "one table\n" : "callers saw different tables or calibrations\n", stderr);
            std::_Exit (shared ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "one table");

    // Channels made later, and copies of them, carry bit-identical calibration.
    const ov::Channel reference;
    const ov::Channel later;
    const auto copy = later;

    for (const auto* c : { &later, &copy })
    {
        EXPECT_EQ (c->gm0, reference.gm0);
        EXPECT_EQ (c->halfInvGm0, reference.halfInvGm0);
        EXPECT_EQ (c->pairRatio, reference.pairRatio);
    }
}

namespace
{
    // Plain atomics: nothing here has a destructor for exit() to run.
    std::atomic<std::uint64_t> blocksProcessed { 0 };

    /** A host's audio thread: a limiting pair processes blocks until the process ends. */
    void processBlocksForever()
    {
        ov::ChannelSettings limiting;
        limiting.threshold = 10.0f;

        std::array<ov::Channel, 2> pair;

        for (auto& c : pair)
        {
            c.settings = limiting;
            c.prepare (176400.0);
        }

        const ov::ProcessPair processPair { 2, false };
        double out[2] {};

        for (std::uint64_t i = 0;; ++i)
        {
            for (int n = 0; n < 64; ++n)
            {
                const auto x = 0.8 * std::sin (0.05 * (double) n + 0.3 * (double) (i % 1000));
                processPair (pair, false, false, x, -x, 0.0, 0.0, out);
            }

            blocksProcessed.store (i + 1);
        }
    }

    /** Registered before the table exists, so exit() calls it after it has run the destructors
        of every later static: it holds the exit there while the audio thread goes on. */
    void letTheAudioThreadRunOn()
    {
        const auto from = blocksProcessed.load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (blocksProcessed.load() < from + 200 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    }
}

TEST (RemoteCutoffTable, OutlivesExitWhileAnAudioThreadStillRuns)
{
    // A host can call exit() with its audio thread still inside the plug-in. Each run is a fresh
    // child process, where the table is built by the audio thread itself.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (int run = 0; run < 4; ++run)
    {
        EXPECT_EXIT (
            {
                std::atexit (letTheAudioThreadRunOn);

                std::thread (processBlocksForever).detach();

                while (blocksProcessed.load() < 100)
                    std::this_thread::yield();

                std::exit (0);
            },
            ::testing::ExitedWithCode (0), "")
            << "run " << run;
    }
}

TEST (RemoteCutoffTable, FreshlyBuiltTableMatchesTheSharedOne)
{
    const ov::RemoteCutoffTable fresh;
    const auto& shared = table();

    EXPECT_EQ (fresh.values, shared.values);
    EXPECT_EQ (fresh.endSlope, shared.endSlope);
    EXPECT_NE (&fresh, &shared);
}
