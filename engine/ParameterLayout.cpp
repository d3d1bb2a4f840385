/*
 * Builds the processor's parameter layout. The helpers above turn input-gain steps and threshold
 * values into display text, and read typed text back so that a non-finite entry becomes the
 * default. createLayout uses one small lambda per parameter kind to append each parameter to a
 * single vector, which becomes the returned layout. Paired controls come as L/R twins that share
 * one range and one default. Twenty-two parameters are added in all, each ID with version hint 1.
 */
#include "PluginProcessor.h"

#include <cmath>
#include <functional>

namespace
{
    // "7  (-13 dB)": the switch step and what it stands for; the top step reads "0", not "+0".
    juce::String inputGainText (int value, int /*maximumLength*/)
    {
        // Steps 0 to 20 map to -20 to 0 dB, so the default step 10 reads "10  (-10 dB)".
        const auto db = value == 20 ? juce::String ("0") : juce::String (value - 20);
        return juce::String (value) + "  (" + db + " dB)";
    }

    juce::String thresholdText (float value, int /*maximumLength*/)
    {
        // One decimal place, so the default 5.0f reads "5.0". Typed text comes back through
        // finiteOrDefault, not through this function.
        return juce::String (static_cast<double> (value), 1);
    }

    /** JUCE's own reading of typed text, except that text giving no finite number ("nan",
        "inf") reads as the default: it would otherwise reach the engine as NaN. */
    std::function<float (const juce::String&)> finiteOrDefault (float defaultValue)
    {
        // The default is captured by value, so the returned function stays usable after this call
        // returns.
        return [defaultValue] (const juce::String& text)
        {
            const auto value = text.getFloatValue();
            // Only non-finite results are replaced. A finite value is returned as read, whatever
            // its size.
            return std::isfinite (value) ? value : defaultValue;
        };
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvProcessor::createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    // An interval of 0 and a skew of 1 make the threshold continuous and linear over 0 to 10.
    const juce::NormalisableRange<float> thresholdRange { 0.0f, 10.0f, 0.0f, 1.0f };
    // Shared by the nine trim parameters: linear, continuous and centred on 0, which is also their
    // default.
    const juce::NormalisableRange<float> trimRange { -1.0f, 1.0f, 0.0f, 1.0f };

    // Each helper captures params by reference and appends to it, so the parameters end up in the
    // order of the calls below.
    auto makeInputGain = [&params] (const char* id, const char* name)
    {
        params.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, 0, 20, 10,
                                                                     juce::AudioParameterIntAttributes().withStringFromValueFunction (inputGainText)));
    };

    auto makeThreshold = [&params, &thresholdRange] (const char* id, const char* name)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, thresholdRange, 5.0f,
                                                                       juce::AudioParameterFloatAttributes().withStringFromValueFunction (thresholdText)
                                                                                                           .withValueFromStringFunction (finiteOrDefault (5.0f))));
    };

    auto makeChoice = [&params] (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
    };

    auto makeTrimParameter = [&params, &trimRange] (const char* id, const char* name)
    {
        // No string-from-value function is given here, so the trims show JUCE's default number
        // text.
        params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, trimRange, 0.0f,
                                                                       juce::AudioParameterFloatAttributes().withValueFromStringFunction (finiteOrDefault (0.0f))));
    };

    auto makeBool = [&params] (const char* id, const char* name, bool defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
    };

    // Choice defaults are indices: index 1 selects time constant "2" and metering "ZERO". The AGC
    // choice defaults to index 0, "Left/Right".
    const juce::StringArray timeConstants { "1", "2", "3", "4", "5", "6" };
    const juce::StringArray metering { "IN", "ZERO", "OUT" };

    makeInputGain ("inL", "Left Input Gain");
    makeInputGain ("inR", "Right Input Gain");
    makeThreshold ("thL", "Left-Lat Threshold");
    makeThreshold ("thR", "Right-Vert Threshold");
    makeChoice ("tcL", "Left-Lat Time Constant", timeConstants, 1);
    makeChoice ("tcR", "Right-Vert Time Constant", timeConstants, 1);
    makeChoice ("metL", "Left-Lat Metering", metering, 1);
    makeChoice ("metR", "Right-Vert Metering", metering, 1);
    makeChoice ("agc", "AGC", { "Left/Right", "Lat/Vert" }, 0);

    makeTrimParameter ("zeroL", "Left-Lat Meter Zero");
    makeTrimParameter ("zeroR", "Right-Vert Meter Zero");
    makeTrimParameter ("balL", "Left-Lat Balance");
    makeTrimParameter ("balR", "Right-Vert Balance");
    makeTrimParameter ("vuzL", "Upper Meter Mechanical Zero");
    makeTrimParameter ("vuzR", "Lower Meter Mechanical Zero");
    makeTrimParameter ("bplus", "B+ Volt Adj");
    makeTrimParameter ("dcL", "Left-Lat DC Threshold");
    makeTrimParameter ("dcR", "Right-Vert DC Threshold");

    makeBool ("power", "Power", true);
    makeBool ("link", "Stereo Link", false);
    makeBool ("sc", "Sidechain", false);

    // Unlike the other float parameters, make-up snaps to 0.1 dB steps over 0 to 24 dB.
    params.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "makeup", 1 }, "Output Make-up",
                                                                   juce::NormalisableRange<float> { 0.0f, 24.0f, 0.1f, 1.0f }, 0.0f,
                                                                   juce::AudioParameterFloatAttributes().withLabel ("dB")
                                                                                                                 .withValueFromStringFunction (finiteOrDefault (0.0f))));

    // Move iterators pass ownership of each parameter to the layout, leaving params holding empty
    // pointers.
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
