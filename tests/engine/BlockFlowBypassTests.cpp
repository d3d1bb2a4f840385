// The host's bypass: the input delayed by the latency, the unit running on unheard, and a
// short crossfade at each switch.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace flowtest;

namespace
{
    /** Runs main through the processor, bypassed for the blocks whose start bypassedAt picks. */
    Signal runSwitched (Rig& rig, const Signal& main, const std::vector<int>& sizes,
                        const std::function<bool (int)>& bypassedAt, std::vector<float>* grWhileBypassed = nullptr)
    {
        const auto numMain = (int) main.size();
        const auto total = (int) main[0].size();
        const auto width = juce::jmax (rig.p.getTotalNumInputChannels(), rig.p.getTotalNumOutputChannels());
        Signal out ((size_t) numMain, std::vector<float> ((size_t) total));
        juce::MidiBuffer midi;
        size_t sizeIndex = 0;

        for (int start = 0; start < total;)
        {
            const auto len = juce::jmin (sizes[sizeIndex++ % sizes.size()], total - start);
            juce::AudioBuffer<float> buffer (width, len);
            buffer.clear();

            for (int c = 0; c < width; ++c)
                buffer.copyFrom (c, 0, main[(size_t) juce::jmin (c, numMain - 1)].data() + start, len);

            const auto bypassed = bypassedAt (start);

            if (bypassed)
                rig.p.processBlockBypassed (buffer, midi);
            else
                rig.p.processBlock (buffer, midi);

            if (bypassed && grWhileBypassed != nullptr)
                grWhileBypassed->push_back (rig.p.meters.gainReductionDb[0].load());

            for (int c = 0; c < numMain; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + len, out[(size_t) c].begin() + start);

            start += len;
        }

        return out;
    }

    const std::vector<int> oddSizes { 1, 7, 61, 127, 333, 512, 99, 2 };
}

TEST (BlockFlowBypass, BypassedOutputIsTheDelayedInputAndTheKeyIsIgnored)
{
    struct Case
    {
        juce::AudioChannelSet main;
        bool withKey;
    };

    for (const auto& c : { Case { juce::AudioChannelSet::stereo(), false },
                           Case { juce::AudioChannelSet::mono(), false },
                           Case { juce::AudioChannelSet::stereo(), true } })
    {
        SCOPED_TRACE (c.main.getDescription() + (c.withKey ? " with key" : ""));

        Rig rig;
        ASSERT_TRUE (rig.setLayout (c.main, c.withKey ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled()));
        rig.set ("sc", c.withKey ? 1.0f : 0.0f);
        rig.set ("thL", 10.0f);
        rig.prepare (44100.0, 512);

        const auto latency = rig.p.getLatencySamples();
        ASSERT_GT (latency, 0);

        // The buffer's key channels hold loud noise too: it must not reach the output.
        const auto in = makeNoise (c.main.size(), 20000, 0.9f, 3);
        const auto out = runSwitched (rig, in, oddSizes, [] (int) { return true; });

        for (size_t ch = 0; ch < in.size(); ++ch)
            for (size_t i = 0; i < in[ch].size(); ++i)
                ASSERT_EQ (out[ch][i], i >= (size_t) latency ? in[ch][i - (size_t) latency] : 0.0f) << "channel " << ch << ", sample " << i;
    }
}

TEST (BlockFlowBypass, TheUnitRunsOnUnheardAndResumesAsIfNeverBypassed)
{
    // A loud sine into a limiting unit, once straight through and once with the bypass on for
    // a stretch. While bypassed the gain-reduction needle rests; once the crossfade back is
    // over, the output is the straight run's, bit for bit.
    const auto rate = 48000.0;
    const auto in = makeSine (2, 72000, 220.0, rate, 0.8f);

    Rig straight;
    Rig switched;

    for (auto* rig : { &straight, &switched })
    {
        rig->set ("thL", 10.0f);
        rig->set ("thR", 10.0f);
        rig->prepare (rate, 512);
    }

    const auto reference = straight.run (in, oddSizes);
    std::vector<float> grWhileBypassed;
    const auto out = runSwitched (switched, in, oddSizes, [] (int start) { return start >= 20000 && start < 40000; },
                                  &grWhileBypassed);

    const auto fade = (size_t) (0.02 * rate) + 1;
    const auto back = (size_t) 40000 + 512 + fade;

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (std::equal (reference[c].begin(), reference[c].begin() + 20000, out[c].begin())) << c;
        EXPECT_TRUE (std::equal (reference[c].begin() + (long) back, reference[c].end(), out[c].begin() + (long) back)) << c;
    }

    // The straight run limits all along; the switched one's needle falls to rest once the
    // crossfade into bypass is over.
    EXPECT_GT (straight.p.meters.gainReductionDb[0].load(), 3.0f);
    ASSERT_FALSE (grWhileBypassed.empty());
    EXPECT_GT (grWhileBypassed.front(), 0.0f);
    EXPECT_EQ (grWhileBypassed.back(), 0.0f);

    // No click at either switch: no step from one sample to the next is larger than the
    // steps of the input or of the unit's own output.
    float largestStep = 0.0f, largestOwnStep = 0.0f;

    for (size_t i = 1; i < out[0].size(); ++i)
    {
        largestStep = std::max (largestStep, std::abs (out[0][i] - out[0][i - 1]));
        largestOwnStep = std::max ({ largestOwnStep, std::abs (in[0][i] - in[0][i - 1]),
                                     std::abs (reference[0][i] - reference[0][i - 1]) });
    }

    EXPECT_LE (largestStep, largestOwnStep * 1.05f);
}
