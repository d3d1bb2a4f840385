// Real audio through the built VST3, as a host drives it: the reported latency lines up with
// the dry path, the threshold really limits, and the host's bypass keeps the latency.

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

using namespace orv::host;

namespace
{
    /** Runs a stereo sine through the plug-in in host blocks and returns the left output. */
    std::vector<float> runSine (juce::AudioPluginInstance& plugin, int numSamples, int block, double rate, float amplitude)
    {
        std::vector<float> out ((size_t) numSamples);
        const auto width = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (width, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += block)
        {
            buffer.clear();

            for (int i = 0; i < block; ++i)
            {
                const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / rate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            plugin.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + start);
        }

        return out;
    }

    /** The latency the host has been told, once it has been: the restart request behind it
        arrives through the message loop. Gives up (and returns 0) after a limit far beyond
        what a loaded machine needs. */
    int latencyOnceReported (juce::AudioPluginInstance& plugin)
    {
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;

        while (plugin.getLatencySamples() == 0 && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return plugin.getLatencySamples();
    }

    double rmsOf (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;

        for (auto i = from; i < to; ++i)
            sum += (double) x[i] * x[i];

        return std::sqrt (sum / (double) (to - from));
    }
}

TEST (VST3Audio, ReportsOneLatencyAndPowerOffGivesTheDelayedInput)
{
    int reference = -1;

    for (const double rate : { 44100.0, 96000.0 })
    {
        const int block = 256;
        auto plugin = loadOrvane (rate, block);
        ASSERT_NE (plugin, nullptr);

        auto* power = parameterNamed (*plugin, "Power");
        ASSERT_NE (power, nullptr);

        // The plug-in learns its latency while it is being activated and tells the host
        // through an asynchronous restart request, as VST3 hosts expect.
        plugin->prepareToPlay (rate, block);
        const auto latency = latencyOnceReported (*plugin);
        EXPECT_GT (latency, 0);

        if (reference < 0)
            reference = latency;

        EXPECT_EQ (latency, reference) << rate;

        // Switched off, the unit cools down in 1.25 s; after that the output is the input,
        // delayed by exactly the reported latency.
        power->setValueNotifyingHost (0.0f);
        const auto numSamples = (int) (rate * 1.5) / block * block;
        const auto out = runSine (*plugin, numSamples, block, rate, 0.5f);

        for (auto i = (size_t) (rate * 1.3); i < (size_t) numSamples; ++i)
        {
            const auto expected = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (i - (size_t) latency) / rate);
            ASSERT_EQ (out[i], expected) << rate << " Hz, sample " << i;
        }

        plugin->releaseResources();
    }
}

TEST (VST3Audio, ThresholdLimitsALoudSignal)
{
    const auto rate = 44100.0;
    const auto block = 512;
    const auto numSamples = 44100 / block * block;
    double level[2] {};

    for (int i = 0; i < 2; ++i)
    {
        auto plugin = loadOrvane (rate, block);
        ASSERT_NE (plugin, nullptr);

        auto* threshold = parameterNamed (*plugin, "Left-Lat Threshold");
        auto* thresholdR = parameterNamed (*plugin, "Right-Vert Threshold");
        ASSERT_NE (threshold, nullptr);
        ASSERT_NE (thresholdR, nullptr);

        plugin->prepareToPlay (rate, block);
        threshold->setValueNotifyingHost (i == 0 ? 0.0f : 1.0f);
        thresholdR->setValueNotifyingHost (i == 0 ? 0.0f : 1.0f);

        const auto out = runSine (*plugin, numSamples, block, rate, 0.5f);

        for (auto x : out)
            ASSERT_TRUE (std::isfinite (x));

        level[i] = rmsOf (out, (size_t) numSamples / 2, (size_t) numSamples);
        plugin->releaseResources();
    }

    // Without threshold the signal passes at roughly its own level (the tubes' curvature takes
    // a little off a half-scale sine); at full threshold the unit takes well over 6 dB more.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (level[0] / (0.5 / std::sqrt (2.0))), 0.0, 3.0);
    EXPECT_LT (juce::Decibels::gainToDecibels (level[1] / level[0]), -6.0);
}

//==============================================================================
namespace
{
    /** A continuous stereo sine across calls, checked for finite output as it goes. */
    struct SineFeed
    {
        /** Runs numSamples through the plug-in; returns the RMS of the left output over the
            last quarter, or a negative value if any output sample was not finite. */
        double run (juce::AudioPluginInstance& plugin, int numSamples)
        {
            const auto width = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (width, block);
            juce::MidiBuffer midi;
            double sum = 0.0;
            int counted = 0;
            bool finite = true;

            for (int done = 0; done < numSamples; done += block)
            {
                buffer.clear();

                for (int i = 0; i < block; ++i)
                {
                    const auto x = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) position++ / rate);
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                }

                plugin.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        finite = finite && std::isfinite (buffer.getSample (c, i));

                if (done >= numSamples * 3 / 4)
                {
                    for (int i = 0; i < block; ++i)
                        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

                    counted += block;
                }
            }

            return finite ? std::sqrt (sum / juce::jmax (1, counted)) : -1.0;
        }

        double rate = 44100.0;
        int block = 512;
        std::int64_t position = 0;
    };
}

TEST (VST3Audio, NonFiniteParameterValuesKeepTheOutputFiniteAndRecover)
{
    // Every host parameter (the wrapper's bypass included) set to NaN, +inf and
    // -inf for 50 ms, then back: the output is finite at every step and back at its normal
    // level within a second. The fastest time constants keep the limiter's own release (from
    // an infinity read as the top of a range) inside that second.
    SineFeed feed;
    auto plugin = loadOrvane (feed.rate, feed.block);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (feed.rate, feed.block);

    auto fastest = [&plugin]
    {
        for (auto* name : { "Left-Lat Time Constant", "Right-Vert Time Constant" })
            if (auto* tc = parameterNamed (*plugin, name))
                tc->setValue (0.0f);
    };

    fastest();

    const auto second = (int) feed.rate;
    const auto normalLevel = feed.run (*plugin, second);
    ASSERT_GT (normalLevel, 0.01);

    for (auto* param : plugin->getParameters())
    {
        // JUCE's VST3 wrapper turns its own program parameter's value into an int before the
        // plug-in sees it, which is undefined for a non-finite value; nothing in the plug-in
        // can stand in front of that cast, so that one parameter is left out here.
        if (param->getName (100) == "Program")
            continue;

        const auto normal = param->getValue();

        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE ((param->getName (100) + " = " + juce::String (bad)).toStdString());

            param->setValue (bad);
            EXPECT_GE (feed.run (*plugin, second / 20), 0.0);

            param->setValue (normal);
            fastest();   // a program change brings the program's own back
            const auto level = feed.run (*plugin, second);
            ASSERT_GE (level, 0.0);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (level / normalLevel), 0.0, 1.0);
        }
    }

    plugin->releaseResources();
}

TEST (VST3Audio, TypedNanOrInfThroughTheHostSetsNoNonFiniteValue)
{
    SineFeed feed;
    auto plugin = loadOrvane (feed.rate, feed.block);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (feed.rate, feed.block);

    for (auto* param : plugin->getParameters())
    {
        for (auto* text : { "nan", "inf", "-inf" })
        {
            SCOPED_TRACE ((param->getName (100) + " <- " + text).toStdString());

            const auto value = param->getValueForText (text);
            ASSERT_TRUE (std::isfinite (value));

            param->setValue (value);
            EXPECT_GE (feed.run (*plugin, feed.block * 4), 0.0);
            EXPECT_TRUE (std::isfinite (param->getValue()));
        }
    }

    plugin->releaseResources();
}

//==============================================================================
namespace
{
    using StereoSignal = std::array<std::vector<float>, 2>;

    StereoSignal stereoNoise (int numSamples, unsigned seed)
    {
        juce::Random random ((juce::int64) seed);
        StereoSignal s;

        for (auto& channel : s)
        {
            channel.resize ((size_t) numSamples);

            for (auto& x : channel)
                x = 0.6f * (2.0f * random.nextFloat() - 1.0f);
        }

        return s;
    }

    /** Runs the signal through in blocks that cycle through the given sizes, setting the
        wrapper's bypass before each block to what bypassedAt (block start) says. */
    StereoSignal runWithBypass (juce::AudioPluginInstance& plugin, const StereoSignal& in,
                                const std::vector<int>& sizes, const std::function<bool (int)>& bypassedAt)
    {
        auto* bypass = parameterNamed (plugin, "Bypass");
        EXPECT_NE (bypass, nullptr);

        const auto total = (int) in[0].size();
        const auto width = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        StereoSignal out { std::vector<float> ((size_t) total), std::vector<float> ((size_t) total) };
        juce::MidiBuffer midi;
        size_t sizeIndex = 0;

        for (int start = 0; start < total;)
        {
            const auto len = juce::jmin (sizes[sizeIndex++ % sizes.size()], total - start);
            juce::AudioBuffer<float> buffer (width, len);
            buffer.clear();

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, in[(size_t) c].data() + start, len);

            if (bypass != nullptr)
                bypass->setValueNotifyingHost (bypassedAt (start) ? 1.0f : 0.0f);

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + len, out[(size_t) c].begin() + start);

            start += len;
        }

        return out;
    }

    /** The first sample in [from, to) where out is not in delayed by latency, or -1. */
    int firstMisaligned (const StereoSignal& in, const StereoSignal& out, int latency, int from, int to)
    {
        for (int i = from; i < to; ++i)
            for (size_t c = 0; c < 2; ++c)
                if (out[c][(size_t) i] != (i >= latency ? in[c][(size_t) (i - latency)] : 0.0f))
                    return i;

        return -1;
    }

    const std::vector<int> oddBlockSizes { 1, 7, 61, 127, 333, 512, 99, 2 };
}

TEST (VST3Audio, BypassedOutputIsTheInputDelayedByTheLatency)
{
    // The host bypasses through the wrapper's own parameter from the first block on: every
    // sample is the input delayed by exactly the latency the host compensates, whatever the
    // block sizes.
    const auto rate = 48000.0;
    auto plugin = loadOrvane (rate, 512);
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (rate, 512);
    const auto latency = latencyOnceReported (*plugin);
    ASSERT_GT (latency, 0);

    const auto in = stereoNoise (24000, 7);
    const auto out = runWithBypass (*plugin, in, oddBlockSizes, [] (int) { return true; });

    EXPECT_EQ (firstMisaligned (in, out, latency, 0, (int) in[0].size()), -1);
    plugin->releaseResources();
}

TEST (VST3Audio, SwitchingBypassKeepsTheDryAlignment)
{
    // Bypass on, off, on again at odd places, with the unit limiting in between. Once each
    // switch's short crossfade is over, the bypassed output is the delayed input again, sample
    // for sample: nothing was dropped or repeated while the unit was heard.
    const auto rate = 48000.0;
    auto plugin = loadOrvane (rate, 512);
    ASSERT_NE (plugin, nullptr);

    auto* threshold = parameterNamed (*plugin, "Left-Lat Threshold");
    ASSERT_NE (threshold, nullptr);

    plugin->prepareToPlay (rate, 512);
    const auto latency = latencyOnceReported (*plugin);
    ASSERT_GT (latency, 0);
    threshold->setValueNotifyingHost (1.0f);

    const auto in = stereoNoise (96000, 11);
    const std::vector<std::pair<int, int>> bypassed { { 5003, 30011 }, { 55555, 96000 } };
    std::vector<int> switchedAt;

    // The switch takes effect at the first block that starts inside a stretch.
    const auto out = runWithBypass (*plugin, in, oddBlockSizes, [&] (int start)
    {
        for (auto [from, to] : bypassed)
            if (start >= from && start < to)
                return true;

        return false;
    });

    const auto fade = (int) (0.02 * rate) + 1;
    int previousEnd = 0;
    bool sawTheUnit = false;

    for (auto [from, to] : bypassed)
    {
        // Between the stretches the unit is heard, so the output is not the delayed input.
        sawTheUnit = sawTheUnit || firstMisaligned (in, out, latency, previousEnd + fade + 512, from) >= 0;
        EXPECT_EQ (firstMisaligned (in, out, latency, from + 512 + fade, to), -1) << "stretch from " << from;
        previousEnd = to;
    }

    EXPECT_TRUE (sawTheUnit);
    plugin->releaseResources();
}
