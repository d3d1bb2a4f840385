#include "PluginProcessor.h"

#include <cmath>

namespace
{
    constexpr int kOversamplingStages = 2;                       // two 2x half-band stages...
    constexpr int kOversampling = 1 << kOversamplingStages;      // ...4x in all
    constexpr float kHissAmplitude = 6.767822e-05f;   // 1.7 x 10^-4.4, the float nearest it
    constexpr double kCrossfadeSeconds = 0.04;
    constexpr double kThresholdRampSeconds = 0.03;
    constexpr double kWarmUpSeconds = 5.0;            // cold to warm; cooling is four times faster
    constexpr double kBypassFadeSeconds = 0.02;       // either way, so the switch does not click

    // Far above any real level (+60 dBFS). Absurd input is held here on entry, so the coupling
    // high-passes drain from a bounded level and the unit is back to normal soon after.
    constexpr float kInputBound = 1000.0f;

    bool isOn (float raw) noexcept               { return raw > 0.5f; }
    std::int32_t rounded (float raw) noexcept    { return (std::int32_t) std::lround (raw); }

    inline double smoothstep (double a) noexcept { return (3.0 - 2.0 * a) * a * a; }

    /** NaN and infinities become silence and absurd levels are held at the bound, so a host
        glitch cannot poison the filter and control-voltage states. */
    inline float enteringSample (float x) noexcept
    {
        return std::isfinite (x) ? juce::jlimit (-kInputBound, kInputBound, x) : 0.0f;
    }

    void boundInput (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = enteringSample (samples[i]);
    }

    void zeroNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

//==============================================================================
float OrvProcessor::readParameter (const char* id) noexcept
{
    const auto raw = parameterState.getRawParameterValue (id)->load();

    if (std::isfinite (raw))
        return raw;

    // A host can set a normalised value of NaN or infinity; the model sees the default instead.
    const auto* param = parameterState.getParameter (id);
    return param->convertFrom0to1 (param->getDefaultValue());
}

//==============================================================================
void OrvProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;

    const auto maxBlock = juce::jmax (1, samplesPerBlock);
    const auto* mainOut = getBus (false, 0);
    const auto oversamplerChannels = juce::jmax (1, mainOut != nullptr ? mainOut->getNumberOfChannels() : 0);

    sidechainScratch.setSize (2, maxBlock);

    // Compensated to a whole number of host samples so the dry path can be lined up with a
    // plain delay.
    auto newOversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) oversamplerChannels, (size_t) kOversamplingStages,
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
    {
        channel.prepare (kOversampling * sampleRate);

        if (! channel.hasFiniteState())
            channel.clearToSilence();
    }

    for (auto& smoother : thresholdSmoothers)
        smoother.reset (sampleRate, kThresholdRampSeconds);

    primed = false;
    crossfadeRemaining = 0;
    lastSeenReset = resetCounter.load();

    thresholdSmoothers[0].setCurrentAndTargetValue (readParameter ("thL"));
    thresholdSmoothers[1].setCurrentAndTargetValue (readParameter ("thR"));

    dryCapacity = maxBlock;

    for (auto& dry : dryBuffers)
    {
        dry.free();
        dry.calloc ((size_t) maxBlock);
    }

    powerRamp = isOn (readParameter ("power")) ? 1.0 : 0.0;
}

void OrvProcessor::releaseResources()
{
    // Everything stays allocated until the next preparation or destruction.
}

//==============================================================================
void OrvProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void OrvProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The whole unit keeps running, dry delay included, so that the delayed input is there at
    // once on the way in and the model has followed the music on the way out.
    process (buffer, true);
}

void OrvProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto* mainOut = getBus (false, 0);
    int n = juce::jmin (buffer.getNumChannels(), mainOut != nullptr ? mainOut->getNumberOfChannels() : 0, 2);

    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        if (c < buffer.getNumChannels())
            buffer.clear (c, 0, numSamples);

    const auto key = findKey (buffer);
    const bool useKey = isOn (readParameter ("sc")) && key.numChannels > 0;

    // The input enters here, prepared or not: before the dry path, the meters and the model
    // see it, and before an unprepared processor hands it straight back.
    for (int c = 0; c < n; ++c)
        boundInput (buffer.getWritePointer (c), numSamples);

    if (numSamples == 0 || n == 0 || oversampler == nullptr)
        return;

    n = juce::jmin (n, (int) oversampler->numChannels);

    auto block = readBlockParameters (n, useKey);
    publishInputMeters (buffer, n);
    startCrossfadeOrReset (block);

    // Nothing has been heard since the preparation, so there is nothing to fade from.
    if (! primed)
        bypassMix = bypassed ? 1.0 : 0.0;

    // The oversampler, the dry arrays and the key scratch are all sized for the prepared block
    // length (dryCapacity). A longer host block runs in pieces of at most that length, each
    // exactly as a block of its own would, so nothing is written past those buffers and
    // nothing is allocated here.
    const auto maxPiece = juce::jmax (1, dryCapacity);

    channels[0].settings = block.settings[0];
    channels[1].settings = block.settings[1];

    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto len = juce::jmin (maxPiece, numSamples - start);

        if (useKey)
            copyKey (key, start, len);

        runDryPath (buffer, n, start, len);
        runModel (buffer, block, start, len);
        applyPowerRampAndHiss (buffer, n, block.powerOn, start, len);
        applyBypass (buffer, n, bypassed, start, len);
    }

    lastSettings = block.settings;
    lastLatVert = block.latVert;
    lastLink = block.link;
    primed = true;

    // The last net: nothing non-finite leaves.
    for (int c = 0; c < n; ++c)
        zeroNonFinite (buffer.getWritePointer (c), numSamples);

    publishOutputMeters (buffer, n);
}

//==============================================================================
OrvProcessor::KeyView OrvProcessor::findKey (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // The key's part of the buffer. A host that hands over fewer channels than the layout
    // promises gets only the channels that are really there.
    KeyView key;

    if (getBusCount (true) >= 2)
    {
        const auto offset = getChannelIndexInProcessBlockBuffer (true, 1, 0);
        key.numChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - offset),
                                        getBus (true, 1)->getNumberOfChannels());

        if (key.numChannels > 0)
            key.channels = buffer.getArrayOfReadPointers() + offset;
    }

    return key;
}

OrvProcessor::BlockParameters OrvProcessor::readBlockParameters (int n, bool useKey) noexcept
{
    BlockParameters block;
    block.numChannels = n;
    block.useKey = useKey;

    if (n == 2)
    {
        block.latVert = isOn (readParameter ("agc"));
        block.link = isOn (readParameter ("link"));
    }

    auto& settings = block.settings;
    settings[0].inputSteps = rounded (readParameter ("inL"));
    settings[1].inputSteps = rounded (readParameter ("inR"));
    settings[0].tcIndex = rounded (readParameter ("tcL"));
    settings[1].tcIndex = rounded (readParameter ("tcR"));
    settings[0].dcThreshold = readParameter ("dcL");
    settings[1].dcThreshold = readParameter ("dcR");
    settings[0].balance = readParameter ("balL");
    settings[1].balance = readParameter ("balR");
    settings[0].bplusTrim = settings[1].bplusTrim = readParameter ("bplus");
    settings[0].makeupDb = settings[1].makeupDb = readParameter ("makeup");
    thresholdSmoothers[0].setTargetValue (readParameter ("thL"));
    thresholdSmoothers[1].setTargetValue (readParameter ("thR"));
    block.powerOn = isOn (readParameter ("power"));

    return block;
}

void OrvProcessor::publishInputMeters (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < n; ++c)
        meters.inputRms[(size_t) c] = buffer.getRMSLevel (c, 0, numSamples);

    if (n == 1)
        meters.inputRms[1] = meters.inputRms[0].load();
}

void OrvProcessor::startCrossfadeOrReset (const BlockParameters& block) noexcept
{
    const auto counter = resetCounter.load();
    const bool programReset = counter != lastSeenReset;

    const bool startCrossfade = primed
                                && (programReset
                                    || block.latVert != lastLatVert
                                    || block.link != lastLink
                                    || block.settings[0].tcIndex != lastSettings[0].tcIndex
                                    || block.settings[1].tcIndex != lastSettings[1].tcIndex);

    lastSeenReset = counter;

    if (! startCrossfade)
        return;

    previousChannels = channels;
    previousChannels[0].settings = lastSettings[0];
    previousChannels[1].settings = lastSettings[1];
    previousLatVert = lastLatVert;
    previousLink = lastLink;
    crossfadeLength = crossfadeRemaining = (int) (sampleRate * kCrossfadeSeconds * (double) kOversampling);

    if (programReset)
    {
        for (auto& channel : channels)
        {
            if (! channel.hasFiniteState())
                channel.clearToSilence();

            channel.controlV1 = channel.controlV2 = channel.controlV3 = 0.0;
            channel.grDb = 0.0;
            channel.snapSmoothers = true;
        }

        for (auto& smoother : thresholdSmoothers)
            smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }
}

void OrvProcessor::copyKey (const KeyView& key, int start, int len)
{
    // Held at the host rate; a mono key feeds both detectors.
    if (sidechainScratch.getNumSamples() < len)
        sidechainScratch.setSize (2, len, false, false, true);

    const auto* key0 = key.channels[0] + start;
    const auto* key1 = key.channels[juce::jmin (key.numChannels, 2) - 1] + start;
    auto* scratch0 = sidechainScratch.getWritePointer (0);
    auto* scratch1 = sidechainScratch.getWritePointer (1);

    for (int j = 0; j < len; ++j)
    {
        scratch0[j] = enteringSample (key0[j]);
        scratch1[j] = enteringSample (key1[j]);
    }
}

void OrvProcessor::runDryPath (const juce::AudioBuffer<float>& buffer, int n, int start, int len) noexcept
{
    // Delayed by the reported latency so it lines up with the processed signal.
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
}

void OrvProcessor::runModel (juce::AudioBuffer<float>& buffer, BlockParameters& block, int start, int len) noexcept
{
    const auto n = block.numChannels;
    auto hostBlock = juce::dsp::AudioBlock<float> (buffer)
                         .getSubsetChannelBlock (0, (size_t) n)
                         .getSubBlock ((size_t) start, (size_t) len);
    auto upBlock = oversampler->processSamplesUp (hostBlock);

    float* up0 = upBlock.getChannelPointer (0);
    float* up1 = n > 1 ? upBlock.getChannelPointer (1) : nullptr;
    const auto* keyScratch0 = sidechainScratch.getReadPointer (0);
    const auto* keyScratch1 = sidechainScratch.getReadPointer (1);

    const ov::ProcessPair processPair { n, block.useKey };
    const auto latVert = block.latVert;
    const auto link = block.link;
    auto& settings = block.settings;
    double current[2] = { 0.0, 0.0 };
    double previous[2] = { 0.0, 0.0 };
    const bool fading = crossfadeRemaining > 0;

    for (int j = 0; j < len; ++j)
    {
        // Thresholds step once per host sample; the rest of the settings are the block's.
        settings[0].threshold = thresholdSmoothers[0].getNextValue();
        settings[1].threshold = thresholdSmoothers[1].getNextValue();
        channels[0].settings.threshold = settings[0].threshold;
        channels[1].settings.threshold = settings[1].threshold;

        // The key stays at the host rate: each key sample is held for the oversampled ones.
        const double key0 = block.useKey ? (double) keyScratch0[j] : 0.0;
        const double key1 = block.useKey ? (double) keyScratch1[j] : 0.0;

        for (int i = j * kOversampling; i < (j + 1) * kOversampling; ++i)
        {
            const double x0 = up0[i];
            const double x1 = up1 != nullptr ? (double) up1[i] : x0;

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
    }

    // A non-finite output always leaves the output stage's mean square non-finite, so the
    // states tell whether anything must be cleaned before the down-sampler, whose latency
    // compensation would keep a NaN circulating for good.
    if (silenceNonFiniteState (fading))
        for (int c = 0; c < n; ++c)
            zeroNonFinite (upBlock.getChannelPointer ((size_t) c), kOversampling * len);

    oversampler->processSamplesDown (hostBlock);
}

void OrvProcessor::applyPowerRampAndHiss (juce::AudioBuffer<float>& buffer, int n, bool powerOn, int start, int len) noexcept
{
    // Every channel follows the same ramp, and the hiss generator runs on through channel 0's
    // samples, then channel 1's.
    const auto riseStep = 1.0 / (sampleRate * kWarmUpSeconds);
    const auto fallStep = 4.0 * riseStep;
    auto r = powerRamp;

    for (int c = 0; c < n; ++c)
    {
        r = powerRamp;
        const auto* dry = dryBuffers[c != 0 ? 1 : 0].get();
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

void OrvProcessor::applyBypass (juce::AudioBuffer<float>& buffer, int n, bool bypassed, int start, int len) noexcept
{
    // Heard in full, the unit's output is left exactly as it is.
    if (! bypassed && bypassMix == 0.0)
        return;

    const auto step = 1.0 / (sampleRate * kBypassFadeSeconds);
    auto b = bypassMix;

    for (int c = 0; c < n; ++c)
    {
        b = bypassMix;
        const auto* dry = dryBuffers[c != 0 ? 1 : 0].get();
        auto* out = buffer.getWritePointer (c, start);

        for (int j = 0; j < len; ++j)
        {
            b = bypassed ? juce::jmin (b + step, 1.0) : juce::jmax (b - step, 0.0);
            const auto s = (float) smoothstep (b);

            // Fully bypassed, the delayed input itself, sample for sample.
            out[j] = s == 1.0f ? dry[j] : (1.0f - s) * out[j] + s * dry[j];
        }
    }

    bypassMix = b;
}

bool OrvProcessor::silenceNonFiniteState (bool previousPairRan) noexcept
{
    // Once per block (or piece), not per sample: a state that has gone non-finite starts again
    // from silence, and a crossfade from such a state is dropped.
    bool found = false;

    for (auto& channel : channels)
    {
        if (! channel.hasFiniteState())
        {
            channel.clearToSilence();
            found = true;
        }
    }

    if (previousPairRan)
    {
        for (auto& channel : previousChannels)
        {
            if (! channel.hasFiniteState())
            {
                crossfadeRemaining = 0;
                found = true;
            }
        }
    }

    return found;
}

void OrvProcessor::publishOutputMeters (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    meters.warmUp = (float) powerRamp;

    for (int c = 0; c < n; ++c)
        meters.outputRms[(size_t) c] = buffer.getRMSLevel (c, 0, numSamples);

    if (n == 1)
        meters.outputRms[1] = meters.outputRms[0].load();

    // The needles show the reduction that is heard: none while bypassed.
    const auto heard = 1.0 - bypassMix;
    meters.gainReductionDb[0] = (float) (-channels[0].grDb * heard);
    meters.gainReductionDb[1] = (float) (-channels[n > 1 ? 1 : 0].grDb * heard);
}
