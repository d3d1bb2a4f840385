// The processor's output, bit for bit: a hash of every output sample's bits and of the meters
// after every block, over all 150 factory programs at 44.1 and 96 kHz. Between blocks the run
// changes programs, time constants, mode, link, sidechain, thresholds, trims and power, with odd
// block sizes (one longer than the prepared size), a second preparation halfway and a mono pass
// at the end. Any change to what the engine computes changes the hash; work that only changes
// how it is computed (caching, hoisting, splitting) must leave it alone.
//
// The hashes were recorded from the engine as it stood before its speed work (x86-64, glibc,
// SSE2 doubles, no fast-math). Sanitizer builds run the first 30 programs of the same sequence
// and check the hash at that point, which the full run checks too.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define ORV_FINGERPRINT_SHORT 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define ORV_FINGERPRINT_SHORT 1
 #endif
#endif

#ifndef ORV_FINGERPRINT_SHORT
 #define ORV_FINGERPRINT_SHORT 0
#endif

namespace
{
    constexpr int kNumPrograms = 150;
    constexpr int kCheckpointPrograms = 30;
    constexpr int kPreparedBlock = 512;
    constexpr int kBlocksPerProgram = 12;
    constexpr int kBlockSizes[] { 512, 1, 37, 256, 700, 3, 129, 64, 511, 2 };   // 700 > prepared

    /** FNV-1a over 32-bit words. */
    struct Hash
    {
        void add (std::uint32_t word) noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                value ^= (word >> (8 * i)) & 0xffu;
                value *= 0x100000001b3ull;
            }
        }

        void add (float x) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            add (bits);
        }

        std::uint64_t value = 0xcbf29ce484222325ull;
    };

    std::string hex (std::uint64_t v)
    {
        std::ostringstream s;
        s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << v;
        return s.str();
    }

    /** A deterministic test signal: two tones, a little noise from our own generator and a level
        that moves from block to block, so the limiter attacks and releases. */
    struct Source
    {
        float next (int channel) noexcept
        {
            noise = noise * 1664525u + 1013904223u;
            const auto n = (float) (noise >> 8) * (1.0f / 16777216.0f) - 0.5f;
            const auto t = (double) sample / rate;
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (110.0 + 70.0 * channel) * t)
                            + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2300.0 * t + channel);
            return level * ((float) tone * 0.7f + 0.2f * n);
        }

        double rate = 44100.0;
        std::int64_t sample = 0;
        std::uint32_t noise = 12345;
        float level = 0.5f;
    };

    float keySample (std::int64_t sample, double rate, int channel) noexcept
    {
        const auto t = (double) sample / rate;
        const auto burst = ((sample / 900) % 3) == 0 ? 0.9 : 0.05;
        return (float) (burst * std::sin (juce::MathConstants<double>::twoPi * (60.0 + 40.0 * channel) * t));
    }

    struct Runner
    {
        explicit Runner (double r) : rate (r)
        {
            source.rate = rate;
            rig.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
            rig.prepare (rate, kPreparedBlock);
        }

        /** One block with the current signal; its outputs and the meters go into the hash. */
        void block (int numSamples)
        {
            auto& p = rig.p;
            const auto numMain = p.getMainBusNumInputChannels();
            const auto width = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
            const auto keyOffset = p.getBusCount (true) > 1 && p.getBus (true, 1)->isEnabled()
                                       ? p.getChannelIndexInProcessBlockBuffer (true, 1, 0) : width;

            buffer.setSize (width, numSamples, false, false, true);

            for (int i = 0; i < numSamples; ++i)
            {
                for (int c = 0; c < numMain; ++c)
                    buffer.setSample (c, i, source.next (c));

                for (int c = keyOffset; c < width; ++c)
                    buffer.setSample (c, i, keySample (source.sample, rate, c - keyOffset));

                ++source.sample;
            }

            p.processBlock (buffer, midi);

            for (int c = 0; c < numMain; ++c)
                for (int i = 0; i < numSamples; ++i)
                    hash.add (buffer.getSample (c, i));

            for (auto& m : p.meters.gainReductionDb) hash.add (m.load());
            for (auto& m : p.meters.inputRms)        hash.add (m.load());
            for (auto& m : p.meters.outputRms)       hash.add (m.load());
            hash.add (p.meters.warmUp.load());
        }

        /** A change between blocks, chosen by a running counter so that every kind meets every
            program's settings somewhere in the run. */
        void change()
        {
            auto& p = rig.p;
            const auto raw = [&p] (const char* id) { return p.parameterState.getRawParameterValue (id)->load(); };

            switch (step++ % 11)
            {
                case 0:  break;
                case 1:  rig.set ("tcL", (float) (((int) raw ("tcL") + 1) % 6)); break;
                case 2:  rig.set ("agc", raw ("agc") > 0.5f ? 0.0f : 1.0f); break;
                case 3:  rig.set ("link", raw ("link") > 0.5f ? 0.0f : 1.0f); break;
                case 4:  rig.set ("sc", raw ("sc") > 0.5f ? 0.0f : 1.0f); break;
                case 5:  rig.set ("thL", (float) (step % 10) + 0.25f); rig.set ("thR", 9.5f - (float) (step % 7)); break;
                case 6:  rig.set ("power", 0.0f); break;
                case 7:  rig.set ("tcR", (float) (((int) raw ("tcR") + 2) % 6)); rig.set ("inR", (float) (step % 21)); break;
                case 8:  rig.set ("power", 1.0f); rig.set ("bplus", 0.1f * (float) (step % 21) - 1.0f); break;
                case 9:  rig.set ("makeup", (float) (step % 25)); rig.set ("balL", 0.5f - 0.05f * (float) (step % 21)); break;
                case 10: rig.set ("dcR", 0.08f * (float) (step % 25) - 1.0f); rig.set ("inL", (float) ((step * 7) % 21)); break;
                default: break;
            }

            source.level = (float) ((step * 37) % 100) * 0.012f + 0.02f;   // 0.02 ... 1.2
        }

        void program (int index)
        {
            rig.p.setCurrentProgram (index);

            for (int b = 0; b < kBlocksPerProgram; ++b)
            {
                block (kBlockSizes[(size_t) sizeIndex++ % std::size (kBlockSizes)]);
                change();
            }
        }

        double rate;
        flowtest::Rig rig;
        Source source;
        Hash hash;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int step = 0;
        int sizeIndex = 0;
    };

    /** The programs in a spread order (7 is prime to 150), so any prefix crosses categories. */
    int programAt (int k) noexcept { return (k * 7) % kNumPrograms; }

    struct Expected
    {
        double rate;
        std::uint64_t checkpoint;   // after the first kCheckpointPrograms programs
        std::uint64_t full;         // after all programs, the second preparation and the mono pass
    };
}

TEST (BlockFlowFingerprint, OutputAndMetersStayBitForBit)
{
    // The same code gives other last bits with another compiler (its own inlining and constant
    // folding of the maths library), so each compiler we build with has its own recording, made
    // from the code before any speed work. Both agree across optimisation levels and sanitizers.
   #if defined (__clang__)
    const Expected expected[] {
        { 44100.0, 0x505b0239e655246full, 0xc41af64b8e51d92full },
        { 96000.0, 0xb6e925e8b679377full, 0x5408991040e88e78ull },
    };
   #elif defined (__GNUC__)
    const Expected expected[] {
        { 44100.0, 0x50d31750bf7eda1full, 0x60b3eeaa9b193684ull },
        { 96000.0, 0x4aef5dab7f653a81ull, 0xda44a0eba4da55dbull },
    };
   #else
    const Expected expected[] { { 0.0, 0, 0 } };
    GTEST_SKIP() << "no fingerprint recorded for this compiler";
   #endif

    for (const auto& e : expected)
    {
        Runner run (e.rate);

        for (int k = 0; k < kCheckpointPrograms; ++k)
            run.program (programAt (k));

        EXPECT_EQ (hex (run.hash.value), hex (e.checkpoint)) << e.rate << " Hz, after " << kCheckpointPrograms << " programs";

        if (ORV_FINGERPRINT_SHORT)
            continue;

        for (int k = kCheckpointPrograms; k < kNumPrograms; ++k)
        {
            if (k == kNumPrograms / 2)
                run.rig.prepare (e.rate, kPreparedBlock);   // a second preparation mid-stream

            run.program (programAt (k));
        }

        // Mono main bus with a mono key, a few programs more.
        run.rig.p.releaseResources();
        ASSERT_TRUE (run.rig.setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
        run.rig.prepare (e.rate, kPreparedBlock);

        for (int k = 0; k < 10; ++k)
            run.program (programAt (k * 13 + 1));

        EXPECT_EQ (hex (run.hash.value), hex (e.full)) << e.rate << " Hz, whole run";
    }
}
