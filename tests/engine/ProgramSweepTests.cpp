// Every factory program, fed pink noise and a sine sweep at -18 and 0 dBFS at 44.1 and 96 kHz:
// the output stays finite, its peak never passes the output stage's ceiling plus what the
// down-sampling filter can add to it, and a full-scale sine drives every program into limiting.
// The largest peak and the program that made it are printed for each case: a clipped high
// sine loses its harmonics in the down-sampler, and its fundamental stands up to 4/pi above
// the clip level.

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

namespace
{
    constexpr float kOutputCeiling = 0.966f;    // the output stage's asymptote
    constexpr float kHissAmplitude = 6.767822e-05f;
    constexpr int kBlockSize = 512;
    constexpr double kSeconds = 0.3;

    // The sanitizer builds set this to N: each case then runs every N-th program, starting at
    // the case's own index, so that the cases together still run every program once.
   #ifdef ORV_PROGRAM_SWEEP_STRIDE
    constexpr int kProgramStride = ORV_PROGRAM_SWEEP_STRIDE;
   #else
    constexpr int kProgramStride = 1;
   #endif

    enum class Kind { pinkNoise, sineSweep };

    struct Case
    {
        double sampleRate;
        Kind kind;
        float levelDb;      // peak level
    };

    std::string nameOf (const Case& c)
    {
        return std::string (c.kind == Kind::pinkNoise ? "Pink" : "Sweep")
             + (c.levelDb < 0.0f ? "Minus18dB" : "0dB")
             + (c.sampleRate < 50000.0 ? "At44k" : "At96k");
    }

    /** Stereo test signal with the given peak level: pink noise (a different sequence per
        channel) or a logarithmic sine sweep from 20 Hz to 20 kHz. */
    std::vector<std::vector<float>> makeSignal (const Case& c)
    {
        const auto n = (size_t) (kSeconds * c.sampleRate);
        std::vector<std::vector<float>> s (2, std::vector<float> (n));
        const auto peak = std::pow (10.0f, c.levelDb / 20.0f);

        if (c.kind == Kind::pinkNoise)
        {
            for (size_t ch = 0; ch < 2; ++ch)
            {
                std::mt19937 rng (17u + (unsigned) ch);
                std::uniform_real_distribution<double> white (-1.0, 1.0);
                double b0 = 0.0, b1 = 0.0, b2 = 0.0, largest = 0.0;

                for (auto& x : s[ch])
                {
                    const auto w = white (rng);
                    b0 = 0.99765 * b0 + w * 0.0990460;
                    b1 = 0.96300 * b1 + w * 0.2965164;
                    b2 = 0.57000 * b2 + w * 1.0526913;
                    const auto v = b0 + b1 + b2 + w * 0.1848;
                    x = (float) v;
                    largest = std::max (largest, std::abs (v));
                }

                for (auto& x : s[ch])
                    x = (float) (x / largest) * peak;
            }
        }
        else
        {
            const auto k = std::log (20000.0 / 20.0);
            const auto duration = (double) n / c.sampleRate;

            for (size_t i = 0; i < n; ++i)
            {
                const auto t = (double) i / c.sampleRate;
                const auto phase = juce::MathConstants<double>::twoPi * 20.0 * duration / k * (std::exp (t / duration * k) - 1.0);
                s[0][i] = peak * (float) std::sin (phase);
                s[1][i] = peak * (float) std::sin (phase + 0.5);
            }
        }

        return s;
    }

    /** The most the down-sampling path can raise a peak: the sum of the magnitudes of its
        impulse response over all four oversampled phases, measured on an oversampler built as
        the processor builds its own. */
    double downsamplingGainBound (double sampleRate)
    {
        juce::dsp::Oversampling<float> os (1, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        os.initProcessing ((size_t) kBlockSize);
        juce::ignoreUnused (sampleRate);

        juce::AudioBuffer<float> host (1, kBlockSize);
        double sum = 0.0;

        for (int phase = 0; phase < 4; ++phase)
        {
            os.reset();

            for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
            {
                host.clear();
                juce::dsp::AudioBlock<float> hostBlock (host);
                auto up = os.processSamplesUp (hostBlock);
                up.clear();

                if (blockIndex == 0)
                    up.setSample (0, phase, 1.0f);

                os.processSamplesDown (hostBlock);

                for (int i = 0; i < kBlockSize; ++i)
                    sum += std::abs ((double) host.getSample (0, i));
            }
        }

        return sum;
    }

    struct Result
    {
        bool finite = true;
        float peak = 0.0f;
        float largestGainReduction = 0.0f;  // dB, the larger channel, after the first 50 ms
    };

    Result runProgram (int program, const Case& c, const std::vector<std::vector<float>>& signal)
    {
        OrvProcessor p;
        p.setCurrentProgram (program);
        p.setRateAndBufferSizeDetails (c.sampleRate, kBlockSize);
        p.prepareToPlay (c.sampleRate, kBlockSize);

        Result r;
        const auto total = (int) signal[0].size();
        const auto settle = (int) (0.05 * c.sampleRate);
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += kBlockSize)
        {
            const auto len = std::min (kBlockSize, total - start);
            buffer.setSize (2, len, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal[(size_t) ch].data() + start, len);

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < len; ++i)
                {
                    const auto y = buffer.getSample (ch, i);
                    r.finite = r.finite && std::isfinite (y);
                    r.peak = std::max (r.peak, std::abs (y));
                }

                if (start >= settle)
                    r.largestGainReduction = std::max (r.largestGainReduction, p.meters.gainReductionDb[(size_t) ch].load());
            }
        }

        return r;
    }
}

class ProgramSweep : public ::testing::TestWithParam<Case> {};

TEST_P (ProgramSweep, EveryProgramStaysFiniteUnderItsCeilingAndLimitsWhereItShould)
{
    const auto& c = GetParam();
    const auto signal = makeSignal (c);
    const auto bound = kOutputCeiling * downsamplingGainBound (c.sampleRate) + kHissAmplitude;

    OrvProcessor probe;
    const auto numPrograms = probe.getNumPrograms();
    ASSERT_EQ (numPrograms, 150);

    float largestPeak = 0.0f;
    int loudestProgram = -1;
    int limiting = 0;

    const auto caseIndex = (c.sampleRate < 50000.0 ? 0 : 4) + (c.kind == Kind::pinkNoise ? 0 : 2) + (c.levelDb < 0.0f ? 0 : 1);

    int programsRun = 0;

    for (int program = caseIndex % kProgramStride; program < numPrograms; program += kProgramStride)
    {
        ++programsRun;
        const auto r = runProgram (program, c, signal);
        const auto name = probe.getProgramName (program);

        EXPECT_TRUE (r.finite) << program << " " << name;
        EXPECT_LE (r.peak, bound) << program << " " << name;

        if (r.peak > largestPeak)
        {
            largestPeak = r.peak;
            loudestProgram = program;
        }

        if (r.largestGainReduction > 1.0f)
            ++limiting;

        // A full-scale sine drives every program into limiting. Pink noise of the same peak
        // level is far lower on average, and the gentlest programs barely touch it.
        if (c.kind == Kind::sineSweep && c.levelDb >= 0.0f)
        {
            EXPECT_GT (r.largestGainReduction, 1.0f) << program << " " << name;
        }
    }

    std::cout << "[ sweep    ] " << nameOf (c) << ": largest peak " << largestPeak
              << " (" << juce::Decibels::gainToDecibels (largestPeak) << " dBFS) from program " << loudestProgram
              << " \"" << probe.getProgramName (loudestProgram) << "\"; bound " << bound
              << "; " << limiting << " of " << programsRun << " programs limit by more than 1 dB" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Programs, ProgramSweep,
                          ::testing::Values (Case { 44100.0, Kind::pinkNoise, -18.0f },
                                             Case { 44100.0, Kind::pinkNoise, 0.0f },
                                             Case { 44100.0, Kind::sineSweep, -18.0f },
                                             Case { 44100.0, Kind::sineSweep, 0.0f },
                                             Case { 96000.0, Kind::pinkNoise, -18.0f },
                                             Case { 96000.0, Kind::pinkNoise, 0.0f },
                                             Case { 96000.0, Kind::sineSweep, -18.0f },
                                             Case { 96000.0, Kind::sineSweep, 0.0f }),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });
