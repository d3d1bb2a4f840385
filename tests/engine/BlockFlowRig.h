/*
 * Everything runs through the one processor `p`, in this order: set() hands it normalised values
 * the way a host would, setLayout() asks for a main bus plus a key input, and prepare() precedes
 * any run() or block(). run() splits whole signals into buffers laid out as the processor expects,
 * sends each through processBlock or the bypass path, and collects the main channels.
 */
#pragma once

// A processor with helpers to set parameters by their real values, choose bus layouts and run
// audio through it in blocks of a given size.

#include "PluginProcessor.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace flowtest
{
    /** Stereo or mono audio as separate channel vectors. */
    using Signal = std::vector<std::vector<float>>;

    inline Signal makeSine (int numChannels, int numSamples, double freq, double rate, float amplitude)
    {
        Signal s ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                s[(size_t) c][(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (double) i / rate
                                                                          + 0.7 * (double) c);
        return s;
    }

    inline Signal makeNoise (int numChannels, int numSamples, float amplitude, unsigned seed)
    {
        // The fixed seed repeats the same noise on every run; channels take values in turn from
        // one generator, so channel 1 continues where channel 0 stopped.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        Signal s ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

        for (auto& ch : s)
            for (auto& x : ch)
                x = dist (rng);

        return s;
    }

    inline Signal silence (int numChannels, int numSamples)
    {
        return Signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
    }

    inline double rms (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;

        for (auto i = from; i < to; ++i)
            sum += (double) x[i] * (double) x[i];

        // If from equals to, this divides zero by zero and returns NaN.
        return std::sqrt (sum / (double) (to - from));
    }

    struct Rig
    {
        OrvProcessor p;

        void set (const char* id, float realValue)
        {
            auto* param = p.parameterState.getParameter (id);
            // The id must name an existing parameter; jassert checks this only in debug builds.
            jassert (param != nullptr);
            // The real value is mapped into 0..1 first, so callers write dB or switch positions
            // directly.
            param->setValueNotifyingHost (param->convertTo0to1 (realValue));
        }

        /** Main bus mono or stereo, sidechain disabled, mono or stereo. */
        bool setLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& key)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (main);
            layout.inputBuses.add (key);
            layout.outputBuses.add (main);
            return p.setBusesLayout (layout);
        }

        void prepare (double rate, int block)
        {
            // The rate and block size are stored before prepareToPlay, so getSampleRate() and
            // getBlockSize() already agree with it during the call.
            p.setRateAndBufferSizeDetails (rate, block);
            p.prepareToPlay (rate, block);
        }

        /** Processes main (and key, if any) in consecutive blocks of the given sizes, cycling
            through them, and returns the main output. */
        Signal run (const Signal& main, const std::vector<int>& blockSizes, const Signal& key = {})
        {
            const auto numMain = p.getMainBusNumInputChannels();
            const auto width = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
            // Key channels follow the main ones in the buffer; with no second bus keyOffset equals
            // width, so numKey is 0 and no key is copied.
            const auto keyOffset = p.getBusCount (true) > 1 ? p.getChannelIndexInProcessBlockBuffer (true, 1, 0) : width;
            const auto numKey = width - keyOffset;
            const auto total = (int) main[0].size();

            Signal out ((size_t) numMain, std::vector<float> ((size_t) total));
            juce::MidiBuffer midi;
            size_t sizeIndex = 0;

            for (int start = 0; start < total;)
            {
                // Sizes cycle, and the last block is cut to what remains: 1000 samples with sizes
                // {512} give 512, then 488.
                const auto len = juce::jmin (blockSizes[sizeIndex++ % blockSizes.size()], total - start);
                juce::AudioBuffer<float> buffer (width, len);
                // Channels not filled below, such as the key when none is given, then carry
                // silence.
                buffer.clear();

                for (int c = 0; c < numMain; ++c)
                    buffer.copyFrom (c, 0, main[(size_t) juce::jmin (c, (int) main.size() - 1)].data() + start, len);

                for (int c = 0; c < numKey && ! key.empty(); ++c)
                    buffer.copyFrom (keyOffset + c, 0, key[(size_t) juce::jmin (c, (int) key.size() - 1)].data() + start, len);

                // The predicate gets the block's first sample index within main.
                if (bypassedAt != nullptr && bypassedAt (start))
                {
                    p.processBlockBypassed (buffer, midi);
                    // Read right after the bypassed block, so it shows whether bypass left the
                    // meter moving.
                    gainReductionWhileBypassed.push_back (p.meters.gainReductionDb[0].load());
                }
                else
                {
                    p.processBlock (buffer, midi);
                }

                // Only main channels come back, taken from the same buffer the processor wrote in
                // place.
                for (int c = 0; c < numMain; ++c)
                    std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + len, out[(size_t) c].begin() + start);

                start += len;
            }

            return out;
        }

        Signal run (const Signal& main, int blockSize, const Signal& key = {})
        {
            return run (main, std::vector<int> { blockSize }, key);
        }

        /** Which blocks run() hands to the host's bypass, by their first sample; none if empty. */
        std::function<bool (int)> bypassedAt;

        /** The left gain-reduction meter after each bypassed block of run(). */
        std::vector<float> gainReductionWhileBypassed;

        /** One block straight through, for tests that look at state between blocks. */
        void block (int numSamples, float value = 0.0f)
        {
            const auto width = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (width, numSamples);
            buffer.clear();

            // Main inputs hold the constant value; any key channels stay at zero.
            for (int c = 0; c < p.getMainBusNumInputChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i, value);

            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
        }
    };
}
