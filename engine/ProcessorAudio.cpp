#include "PluginProcessor.h"

#include <cmath>

namespace
{
    constexpr float kHissAmplitude = 6.767822e-05f;   // 1.7 x 10^-4.4, the float nearest it
    constexpr double kCrossfadeSeconds = 0.04;
    constexpr double kThresholdRampSeconds = 0.03;
    constexpr double kWarmUpSeconds = 5.0;            // cold to warm; cooling is four times faster

    float rawValue (juce::AudioProcessorValueTreeState& state, const char* id) noexcept
    {
        return state.getRawParameterValue (id)->load();
    }

    bool isOn (float raw) noexcept               { return raw > 0.5f; }
    std::int32_t rounded (float raw) noexcept    { return (std::int32_t) std::lround (raw); }

    inline double smoothstep (double a) noexcept { return (3.0 - 2.0 * a) * a * a; }

    /** Replaces NaN and infinities by silence, so a host glitch cannot poison the filter and
        control-voltage states for good. */
    void zeroNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

//==============================================================================
void OrvProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;

    const auto maxBlock = juce::jmax (1, samplesPerBlock);
    const auto* mainOut = getBus (false, 0);
    const auto oversamplerChannels = juce::jmax (1, mainOut != nullptr ? mainOut->getNumberOfChannels() : 0);

    sidechainScratch.setSize (2, maxBlock);

    // Two 2x half-band stages, compensated to a whole number of host samples so the dry path
    // can be lined up with a plain delay.
    auto newOversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) oversamplerChannels, 2,
        juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    oversampler = std::move (newOversampler);
    oversampler->initProcessing ((size_t) maxBlock);

    latencySamples = (int) std::lround (oversampler->getLatencyInSamples());
    setLatencySamples (latencySamples);

    dryDelay.prepare ({ sampleRate, (juce::uint32) maxBlock, 2 });
    dryDelay.setMaximumDelayInSamples (juce::jmax (latencySamples, 1) + 4);
    dryDelay.setDelay ((float) latencySamples);
    dryDelay.reset();

    for (auto& channel : channels)
        channel.prepare (4.0 * sampleRate);

    for (auto& smoother : thresholdSmoothers)
        smoother.reset (sampleRate, kThresholdRampSeconds);

    primed = false;
    crossfadeRemaining = 0;
    lastSeenReset = resetCounter.load();

    thresholdSmoothers[0].setCurrentAndTargetValue (rawValue (parameterState, "thL"));
    thresholdSmoothers[1].setCurrentAndTargetValue (rawValue (parameterState, "thR"));

    dryCapacity = maxBlock;

    for (auto& dry : dryBuffers)
    {
        dry.free();
        dry.calloc ((size_t) maxBlock);
    }

    powerRamp = isOn (rawValue (parameterState, "power")) ? 1.0 : 0.0;
}

void OrvProcessor::releaseResources()
{
    // Everything stays allocated until the next preparation or destruction.
}

//==============================================================================
void OrvProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto* mainOut = getBus (false, 0);
    int n = juce::jmin (buffer.getNumChannels(), mainOut != nullptr ? mainOut->getNumberOfChannels() : 0, 2);

    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        if (c < buffer.getNumChannels())
            buffer.clear (c, 0, numSamples);

    // The key's part of the buffer. A host that hands over fewer channels than the layout
    // promises gets only the channels that are really there.
    const float* const* keyChannels = nullptr;
    int numKeyChannels = 0;

    if (getBusCount (true) >= 2)
    {
        const auto offset = getChannelIndexInProcessBlockBuffer (true, 1, 0);
        numKeyChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - offset),
                                       getBus (true, 1)->getNumberOfChannels());

        if (numKeyChannels > 0)
            keyChannels = buffer.getArrayOfReadPointers() + offset;
    }

    const bool useKey = isOn (rawValue (parameterState, "sc")) && numKeyChannels > 0;

    if (numSamples == 0 || n == 0 || oversampler == nullptr)
        return;

    n = juce::jmin (n, (int) oversampler->numChannels);

    //==============================================================================
    // Parameters, once per block.
    bool latVert = false;
    bool link = false;

    if (n == 2)
    {
        latVert = isOn (rawValue (parameterState, "agc"));
        link = isOn (rawValue (parameterState, "link"));
    }

    std::array<ov::ChannelSettings, 2> settings;
    settings[0].inputSteps = rounded (rawValue (parameterState, "inL"));
    settings[1].inputSteps = rounded (rawValue (parameterState, "inR"));
    settings[0].tcIndex = rounded (rawValue (parameterState, "tcL"));
    settings[1].tcIndex = rounded (rawValue (parameterState, "tcR"));
    settings[0].dcThreshold = rawValue (parameterState, "dcL");
    settings[1].dcThreshold = rawValue (parameterState, "dcR");
    settings[0].balance = rawValue (parameterState, "balL");
    settings[1].balance = rawValue (parameterState, "balR");
    settings[0].bplusTrim = settings[1].bplusTrim = rawValue (parameterState, "bplus");
    settings[0].makeupDb = settings[1].makeupDb = rawValue (parameterState, "makeup");
    thresholdSmoothers[0].setTargetValue (rawValue (parameterState, "thL"));
    thresholdSmoothers[1].setTargetValue (rawValue (parameterState, "thR"));
    const bool powerOn = isOn (rawValue (parameterState, "power"));

    //==============================================================================
    // The input enters the processor here: anything non-finite becomes silence, before the dry
    // path, the meters and the model see it.
    for (int c = 0; c < n; ++c)
        zeroNonFinite (buffer.getWritePointer (c), numSamples);

    for (int c = 0; c < n; ++c)
        meters.inputRms[(size_t) c] = buffer.getRMSLevel (c, 0, numSamples);

    if (n == 1)
        meters.inputRms[1] = meters.inputRms[0].load();

    //==============================================================================
    // Program reset and crossfade triggers.
    const auto counter = resetCounter.load();
    const bool programReset = counter != lastSeenReset;

    const bool startCrossfade = primed
                                && (programReset
                                    || latVert != lastLatVert
                                    || link != lastLink
                                    || settings[0].tcIndex != lastSettings[0].tcIndex
                                    || settings[1].tcIndex != lastSettings[1].tcIndex);

    lastSeenReset = counter;

    if (startCrossfade)
    {
        previousChannels = channels;
        previousChannels[0].settings = lastSettings[0];
        previousChannels[1].settings = lastSettings[1];
        previousLatVert = lastLatVert;
        previousLink = lastLink;
        crossfadeLength = crossfadeRemaining = (int) (sampleRate * kCrossfadeSeconds * 4.0);

        if (programReset)
        {
            for (auto& channel : channels)
            {
                channel.controlV1 = channel.controlV2 = channel.controlV3 = 0.0;
                channel.grDb = 0.0;
                channel.snapSmoothers = true;
            }

            for (auto& smoother : thresholdSmoothers)
                smoother.setCurrentAndTargetValue (smoother.getTargetValue());
        }
    }

    //==============================================================================
    // The oversampler, the dry arrays and the key scratch are all sized for the prepared block
    // length (dryCapacity). A longer host block runs in pieces of at most that length, each
    // exactly as a block of its own would, so nothing is written past those buffers and
    // nothing is allocated here.
    ov::ProcessPair processPair { n, useKey };
    double current[2] = { 0.0, 0.0 };
    double previous[2] = { 0.0, 0.0 };

    const auto riseStep = 1.0 / (sampleRate * kWarmUpSeconds);
    const auto fallStep = 4.0 * riseStep;
    const auto maxPiece = juce::jmax (1, dryCapacity);

    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto len = juce::jmin (maxPiece, numSamples - start);

        // Key copy, held at the host rate; a mono key feeds both detectors.
        if (useKey)
        {
            if (sidechainScratch.getNumSamples() < len)
                sidechainScratch.setSize (2, len, false, false, true);

            const auto* key0 = keyChannels[0] + start;
            const auto* key1 = keyChannels[juce::jmin (numKeyChannels, 2) - 1] + start;

            for (int j = 0; j < len; ++j)
            {
                sidechainScratch.setSample (0, j, std::isfinite (key0[j]) ? key0[j] : 0.0f);
                sidechainScratch.setSample (1, j, std::isfinite (key1[j]) ? key1[j] : 0.0f);
            }
        }

        // Dry path, delayed by the reported latency so it lines up with the processed signal.
        auto* dry0 = dryBuffers[0].get();
        auto* dry1 = dryBuffers[1].get();
        const auto* in0 = buffer.getReadPointer (0, start);
        const auto* in1 = buffer.getReadPointer (n < 2 ? 0 : 1, start);

        for (int j = 0; j < len; ++j)
        {
            dryDelay.pushSample (0, in0[j]);
            dry0[j] = dryDelay.popSample (0);
            dryDelay.pushSample (1, in1[j]);
            dry1[j] = dryDelay.popSample (1);
        }

        auto hostBlock = juce::dsp::AudioBlock<float> (buffer)
                             .getSubsetChannelBlock (0, (size_t) n)
                             .getSubBlock ((size_t) start, (size_t) len);
        auto upBlock = oversampler->processSamplesUp (hostBlock);

        float* up0 = upBlock.getChannelPointer (0);
        float* up1 = n > 1 ? upBlock.getChannelPointer (1) : nullptr;
        const auto* keyScratch0 = sidechainScratch.getReadPointer (0);
        const auto* keyScratch1 = sidechainScratch.getReadPointer (1);
        const auto numUp = 4 * len;

        for (int i = 0; i < numUp; ++i)
        {
            if ((i & 3) == 0)
            {
                settings[0].threshold = thresholdSmoothers[0].getNextValue();
                settings[1].threshold = thresholdSmoothers[1].getNextValue();
                channels[0].settings = settings[0];
                channels[1].settings = settings[1];
            }

            const double x0 = up0[i];
            const double x1 = up1 != nullptr ? (double) up1[i] : x0;
            double key0 = 0.0, key1 = 0.0;

            if (useKey)
            {
                const auto k = juce::jmin (i / 4, len - 1);
                key0 = keyScratch0[k];
                key1 = keyScratch1[k];
            }

            processPair (channels, latVert, link, x0, x1, key0, key1, current);

            if (crossfadeRemaining > 0)
            {
                processPair (previousChannels, previousLatVert, previousLink, x0, x1, key0, key1, previous);

                const auto w = 1.0 - (double) crossfadeRemaining / (double) crossfadeLength;
                const auto s = smoothstep (w);

                for (int c = 0; c < n; ++c)
                    current[c] = previous[c] * (1.0 - s) + current[c] * s;

                --crossfadeRemaining;
            }

            up0[i] = (float) current[0];

            if (up1 != nullptr)
                up1[i] = (float) current[1];
        }

        oversampler->processSamplesDown (hostBlock);

        // Power warm-up: every channel follows the same ramp, and the hiss generator runs on
        // through channel 0's samples, then channel 1's.
        auto r = powerRamp;

        for (int c = 0; c < n; ++c)
        {
            r = powerRamp;
            const auto* dry = c != 0 ? dry1 : dry0;
            auto* out = buffer.getWritePointer (c, start);

            for (int j = 0; j < len; ++j)
            {
                r = powerOn ? juce::jmin (r + riseStep, 1.0) : juce::jmax (r - fallStep, 0.0);
                const auto s = (float) smoothstep (r);

                noiseState = noiseState * 1664525u + 1013904223u;
                const auto u = (float) (noiseState >> 9);
                const auto noise = (u * (1.0f / 8388608.0f) - 1.0f) * kHissAmplitude;

                out[j] = (1.0f - s) * dry[j] + (out[j] + noise) * s;
            }
        }

        powerRamp = r;
    }

    lastSettings = settings;
    lastLatVert = latVert;
    lastLink = link;
    primed = true;

    meters.warmUp = (float) powerRamp;

    for (int c = 0; c < n; ++c)
        meters.outputRms[(size_t) c] = buffer.getRMSLevel (c, 0, numSamples);

    if (n == 1)
        meters.outputRms[1] = meters.outputRms[0].load();

    meters.gainReductionDb[0] = (float) -channels[0].grDb;
    meters.gainReductionDb[1] = (float) -channels[n > 1 ? 1 : 0].grDb;
}
