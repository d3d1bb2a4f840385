/*
 * Checks what a host sees of the processor's parameters and how their values are shown, parsed and
 * snapped. The first test walks getParameters() in host order and compares each entry with the
 * matching kExpected row: ID, index, name, label, JUCE parameter class, range, default and default
 * text. The other tests fetch parameters by ID through parameterState. They convert between real
 * and normalised values with convertTo0to1 and convertFrom0to1, then check the printed text or the
 * raw value stored after setValueNotifyingHost. Each test builds its own OrvProcessor, so no state
 * carries between tests.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Picks which JUCE parameter class the first test expects, checked by dynamic_cast; integer,
    // choice and boolean parameters are not checked for an interval.
    enum class Kind { integer, floating, choice, boolean };

    // One row per parameter, in host order. The interval is compared only for floating kinds, and
    // a null defaultText skips the text check for that row.
    struct Expected
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval, defaultValue;
        const char* defaultText;
        const char* label;
    };

    // What a host must see, in host order.
    const Expected kExpected[] {
        { "inL",    "Left Input Gain",              Kind::integer,  0.0f, 20.0f, 1.0f, 10.0f, "10  (-10 dB)", "" },
        { "inR",    "Right Input Gain",             Kind::integer,  0.0f, 20.0f, 1.0f, 10.0f, "10  (-10 dB)", "" },
        { "thL",    "Left-Lat Threshold",           Kind::floating, 0.0f, 10.0f, 0.0f, 5.0f,  "5.0", "" },
        { "thR",    "Right-Vert Threshold",         Kind::floating, 0.0f, 10.0f, 0.0f, 5.0f,  "5.0", "" },
        { "tcL",    "Left-Lat Time Constant",       Kind::choice,   0.0f, 5.0f,  1.0f, 1.0f,  "2", "" },
        { "tcR",    "Right-Vert Time Constant",     Kind::choice,   0.0f, 5.0f,  1.0f, 1.0f,  "2", "" },
        { "metL",   "Left-Lat Metering",            Kind::choice,   0.0f, 2.0f,  1.0f, 1.0f,  "ZERO", "" },
        { "metR",   "Right-Vert Metering",          Kind::choice,   0.0f, 2.0f,  1.0f, 1.0f,  "ZERO", "" },
        { "agc",    "AGC",                          Kind::choice,   0.0f, 1.0f,  1.0f, 0.0f,  "Left/Right", "" },
        { "zeroL",  "Left-Lat Meter Zero",          Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "zeroR",  "Right-Vert Meter Zero",        Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "balL",   "Left-Lat Balance",             Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "balR",   "Right-Vert Balance",           Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "vuzL",   "Upper Meter Mechanical Zero",  Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "vuzR",   "Lower Meter Mechanical Zero",  Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "bplus",  "B+ Volt Adj",                  Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "dcL",    "Left-Lat DC Threshold",        Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "dcR",    "Right-Vert DC Threshold",      Kind::floating, -1.0f, 1.0f, 0.0f, 0.0f,  nullptr, "" },
        { "power",  "Power",                        Kind::boolean,  0.0f, 1.0f,  1.0f, 1.0f,  "On", "" },
        { "link",   "Stereo Link",                  Kind::boolean,  0.0f, 1.0f,  1.0f, 0.0f,  "Off", "" },
        { "sc",     "Sidechain",                    Kind::boolean,  0.0f, 1.0f,  1.0f, 0.0f,  "Off", "" },
        { "makeup", "Output Make-up",               Kind::floating, 0.0f, 24.0f, 0.1f, 0.0f,  nullptr, "dB" },
    };
}

// The loop indexes params and kExpected with the same i, so the table order must match the host
// order. The size check asserts first so kExpected[i] can never run past its 22 rows.
TEST (ParameterLayout, HostSeesTheTwentyTwoParametersInOrder)
{
    OrvProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 22);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = kExpected[i];
        // Every parameter must be a RangedAudioParameter; the ASSERT stops the test before a null
        // param is used.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (e.id);

        EXPECT_EQ (param->getParameterID(), e.id);
        EXPECT_EQ (param->getParameterIndex(), i);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getLabel(), e.label);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (e.kind)
        {
            case Kind::integer:  EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (param), nullptr); break;
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (param), nullptr); break;
            case Kind::choice:   EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (param), nullptr); break;
            case Kind::boolean:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (param), nullptr); break;
        }

        const auto& range = param->getNormalisableRange();
        // Ranges are compared exactly. For a choice the range runs over indices, so tcL's 0 to 5
        // means six entries, and a boolean runs 0 to 1.
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // An interval of 0 in the table means a continuous float; makeup's 0.1 is the step its
        // value snaps to.
        if (e.kind == Kind::floating)
        {
            EXPECT_FLOAT_EQ (range.interval, e.interval);
        }

        // The default is checked twice: as the parameter's denormalised default, and as the raw
        // value held in parameterState. For a choice the raw value is the index, so tcL's default
        // of 1.0 displays as "2".
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (p.parameterState.getRawParameterValue (e.id)->load(), e.defaultValue);

        // Rows with a null defaultText, the trims and makeup, have no default display text
        // checked.
        if (e.defaultText != nullptr)
        {
            EXPECT_EQ (param->getCurrentValueAsText(), e.defaultText);
        }
    }

    // The root ValueTree type names the saved state, so changing it would alter what
    // getStateInformation writes.
    EXPECT_EQ (p.parameterState.state.getType().toString(), "ORVANE");
}

TEST (ParameterLayout, ValueTexts)
{
    OrvProcessor p;
    auto* inL = p.parameterState.getParameter ("inL");
    auto* thL = p.parameterState.getParameter ("thL");

    // Input gain text is the step followed by step minus 20 in dB, two spaces apart: step 7 gives
    // 7 − 20 = −13, so "7  (-13 dB)".
    const std::pair<int, const char*> gains[] { { 0, "0  (-20 dB)" }, { 10, "10  (-10 dB)" }, { 19, "19  (-1 dB)" }, { 20, "20  (0 dB)" }, { 7, "7  (-13 dB)" } };

    for (const auto& [step, text] : gains)
    {
        // A maximum length of 3 is ignored; the full text is still expected.
        EXPECT_EQ (inL->getText (inL->convertTo0to1 ((float) step), 1024), text);
        // The whole text even when the host asks for fewer characters.
        EXPECT_EQ (inL->getText (inL->convertTo0to1 ((float) step), 3), text);
    }

    // Thresholds print with one decimal, so 7.46 rounds to "7.5".
    const std::pair<float, const char*> thresholds[] { { 5.0f, "5.0" }, { 0.0f, "0.0" }, { 10.0f, "10.0" }, { 7.46f, "7.5" } };

    for (const auto& [value, text] : thresholds)
    {
        EXPECT_EQ (thL->getText (thL->convertTo0to1 (value), 1024), text);
        EXPECT_EQ (thL->getText (thL->convertTo0to1 (value), 2), text);
    }

    auto* tcL = p.parameterState.getParameter ("tcL");
    // Time constant texts are one-based: index 0 shows "1" and index 5 shows "6".
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tcL->getText (tcL->convertTo0to1 ((float) i), 10), juce::String (i + 1));

    auto* metL = p.parameterState.getParameter ("metL");
    // Index 0 shows "IN" and index 2 shows "OUT"; the table expects the default index 1 to show
    // "ZERO".
    EXPECT_EQ (metL->getText (metL->convertTo0to1 (0.0f), 10), "IN");
    EXPECT_EQ (metL->getText (metL->convertTo0to1 (2.0f), 10), "OUT");

    auto* agc = p.parameterState.getParameter ("agc");
    // Takes a normalised value, so 1.0 is the last choice; the default, 0, shows "Left/Right".
    EXPECT_EQ (agc->getText (1.0f, 20), "Lat/Vert");
}

TEST (ParameterLayout, TextParsingAndSnapping)
{
    OrvProcessor p;
    auto* inL = p.parameterState.getParameter ("inL");

    // JUCE's integer parsing reads the leading number, so the full display text works too.
    for (auto* text : { "7", "7  (-13 dB)" })
        EXPECT_FLOAT_EQ (inL->convertFrom0to1 (inL->getValueForText (text)), 7.0f) << text;

    // Whole steps for the input gains, whole tenths of a dB for the make-up.
    inL->setValueNotifyingHost (inL->convertTo0to1 (7.4f));
    // 7.4 snaps to the whole step 7 because inL is an integer parameter.
    EXPECT_EQ (p.parameterState.getRawParameterValue ("inL")->load(), 7.0f);

    auto* makeup = p.parameterState.getParameter ("makeup");
    // The 0.1 interval snaps 3.14 to 3.1, and the text follows with one decimal.
    makeup->setValueNotifyingHost (makeup->convertTo0to1 (3.14f));
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("makeup")->load(), 3.1f, 1.0e-5f);
    EXPECT_EQ (makeup->getCurrentValueAsText(), "3.1");

    // Thresholds and trims are continuous.
    auto* thL = p.parameterState.getParameter ("thL");
    // No snapping: 3.1234 survives to within float rounding.
    thL->setValueNotifyingHost (thL->convertTo0to1 (3.1234f));
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("thL")->load(), 3.1234f, 1.0e-5f);

    auto* balL = p.parameterState.getParameter ("balL");
    balL->setValueNotifyingHost (balL->convertTo0to1 (-0.123f));
    // The balance trim spans −1 to 1, so a negative value is stored as given.
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("balL")->load(), -0.123f, 1.0e-5f);

    // A choice's real value is its index: position "2" reads as 1.
    EXPECT_EQ (p.parameterState.getRawParameterValue ("tcL")->load(), 1.0f);
}
