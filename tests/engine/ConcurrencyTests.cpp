// The audio thread processes blocks while the message thread does what hosts and the editor do
// at the same time: program changes, state saves and restores, parameter moves, meter reads.
// Run under ThreadSanitizer (scripts/test-tsan.sh) this shows any data race between the two;
// in every build it checks that the audio stays finite and the processor ends in a sound state.

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
    // Processes noise blocks on its own thread from construction until stop is set. blocksDone and
    // nonFiniteSamples are atomics so the message thread can read them while it runs. The
    // destructor joins, so leaving scope never leaves a thread still using the processor.
    struct AudioThread
    {
        OrvProcessor& processor;
        int blockSize;
        int numChannels;
        // Polled once per block: the thread finishes the block it is processing before it sees the
        // request.
        std::atomic<bool> stop { false };
        std::atomic<int> blocksDone { 0 };
        // Total of non-finite output samples since the thread started, stored after each block;
        // the test reads it only after finish().
        std::atomic<int> nonFiniteSamples { 0 };
        std::thread thread;

        AudioThread (OrvProcessor& p, int block, int channels)
            : processor (p), blockSize (block), numChannels (channels)
        {
            // Assigned in the body, after every other member has been initialised, so run() never
            // reads an unset field.
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            finish();
        }

        // Can be called twice: after the first join, joinable() is false, so the destructor's call
        // does nothing.
        void finish()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        void run()
        {
            // Built on the audio thread and reused for every block; each block overwrites every
            // sample before processing.
            juce::AudioBuffer<float> buffer (numChannels, blockSize);
            juce::MidiBuffer midi;
            // The fixed seed repeats the noise sequence, but the number of blocks processed
            // depends on thread timing.
            std::minstd_rand rng (7);
            std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
            int bad = 0;

            while (! stop.load())
            {
                // Full-scale noise with a slow level change, so the model limits and recovers.
                const auto level = 0.05f + 0.95f * (float) ((blocksDone.load() / 40) % 2);

                // The level switches every 40 blocks: blocks 0–39 use 0.05, blocks 40–79 use 1.0,
                // and so on.
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, level * dist (rng));

                // Called with no lock held by the test, so the message-thread calls in the loop
                // below overlap real processing.
                processor.processBlock (buffer, midi);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            ++bad;

                // bad is never reset, so this stores a running total, not a per-block count.
                nonFiniteSamples = bad;
                ++blocksDone;
            }
        }
    };

    // Uses a separate processor to select the program and serialise it, so the saved states do not
    // depend on p.
    juce::MemoryBlock stateOfProgram (int index)
    {
        OrvProcessor p;
        p.setCurrentProgram (index);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Run after the audio thread has joined. Each parameter's normalised value must be finite and
    // in [0, 1], and both meter channels must be finite even for the mono layout.
    void expectSoundState (OrvProcessor& p)
    {
        EXPECT_TRUE (juce::isPositiveAndBelow (p.getCurrentProgram(), p.getNumPrograms()));
        EXPECT_GE (p.editorScale, 0.5f);
        EXPECT_LE (p.editorScale, 2.0f);

        for (auto* param : p.getParameters())
        {
            const auto v = param->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << param->getName (40);
        }

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (std::isfinite (p.meters.gainReductionDb[(size_t) c].load()));
            EXPECT_TRUE (std::isfinite (p.meters.inputRms[(size_t) c].load()));
            EXPECT_TRUE (std::isfinite (p.meters.outputRms[(size_t) c].load()));
        }
    }

    struct Case
    {
        const char* name;
        int numChannels;
        int blockSize;
        double sampleRate;
    };
}

class ConcurrentUse : public ::testing::TestWithParam<Case> {};

TEST_P (ConcurrentUse, MessageThreadWorkBesideTheAudioThread)
{
    const auto& c = GetParam();
    OrvProcessor p;

    // The mono case disables the second input bus. The layout must be set before prepareToPlay so
    // the processor prepares for one channel.
    if (c.numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.inputBuses.add (juce::AudioChannelSet::disabled());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (p.setBusesLayout (mono));
    }

    // Prepared before the audio thread exists, as a host does, so processBlock never runs on an
    // unprepared processor.
    p.setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
    p.prepareToPlay (c.sampleRate, c.blockSize);

    // Saved states to restore: three programs, one with an odd editor scale, and one broken block.
    std::vector<juce::MemoryBlock> states { stateOfProgram (0), stateOfProgram (17), stateOfProgram (101) };
    // The first half of program 17's state; restoring it must still leave the processor usable.
    juce::MemoryBlock broken (states[1]);
    broken.setSize (broken.getSize() / 2);
    states.push_back (broken);

    const auto& params = p.getParameters();
    std::minstd_rand rng (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    {
        // Scoped so the destructor joins the thread even when an ASSERT returns early.
        AudioThread audio (p, c.blockSize, c.numChannels);

        // Waits for the first block so the message-thread work overlaps processing from its first
        // step.
        while (audio.blocksDone.load() == 0)
            std::this_thread::yield();

        // Work the way a host and the editor do, until both threads have done plenty.
        float meterSum = 0.0f;

        // Runs at least 300 steps, 50 of each of the six cases, and keeps going until 600 blocks
        // have run.
        for (int step = 0; step < 300 || audio.blocksDone.load() < 600; ++step)
        {
            switch (step % 6)
            {
                case 0:
                    p.setCurrentProgram ((step * 37) % p.getNumPrograms());
                    break;

                case 1:
                {
                    // Cycles through the four states in order: step 1 restores index 0, step 7
                    // index 1, step 13 index 2, and step 19 the broken block.
                    const auto& s = states[(size_t) (step / 6) % states.size()];
                    p.setStateInformation (s.getData(), (int) s.getSize());
                    break;
                }

                case 2:
                {
                    juce::MemoryBlock saved;
                    p.getStateInformation (saved);
                    EXPECT_GT (saved.getSize(), 8u);
                    break;
                }

                case 3:
                case 4:
                {
                    // An editor drag: a gesture around a few moves of one parameter.
                    auto* param = params[(int) (unit (rng) * (float) params.size()) % params.size()];
                    param->beginChangeGesture();

                    for (int k = 0; k < 4; ++k)
                        param->setValueNotifyingHost (unit (rng));

                    param->endChangeGesture();
                    break;
                }

                default:
                    for (int ch = 0; ch < 2; ++ch)
                        meterSum += p.meters.gainReductionDb[(size_t) ch].load() + p.meters.outputRms[(size_t) ch].load();

                    meterSum += p.meters.warmUp.load();
                    break;
            }

            std::this_thread::yield();
        }

        EXPECT_TRUE (std::isfinite (meterSum));
        // Joined before reading the count, so no later block can still change it.
        audio.finish();
        EXPECT_EQ (audio.nonFiniteSamples.load(), 0);
    }

    // Checked after the scope closes, with only one thread touching p.
    expectSoundState (p);
}

// Each instance takes its test name from Case::name.
INSTANTIATE_TEST_SUITE_P (Layouts, ConcurrentUse,
                          ::testing::Values (Case { "Stereo44k", 2, 256, 44100.0 },
                                             Case { "Mono96k", 1, 64, 96000.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
