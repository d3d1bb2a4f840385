// Loads the built VST3 bundle through JUCE's VST3 hosting, exactly as a host would, and checks
// what the host really sees.

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"

using namespace orv::host;

TEST (VST3Host, BundleIsFoundAndDescribed)
{
    ASSERT_TRUE (bundlePath().isDirectory()) << bundlePath().getFullPathName();
    ASSERT_TRUE (bundlePath().getFullPathName().endsWith ("Orvane 9170.vst3"));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // findAllTypesForFile adds one description per plug-in class found in the bundle. Exactly one
    // is required, which also guards the types[0] dereference below.
    format.findAllTypesForFile (types, bundlePath().getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Orvane 9170");
    EXPECT_EQ (d.manufacturerName, "Quellmoor");
    EXPECT_EQ (d.version, "1.0.10");
    EXPECT_FALSE (d.isInstrument);
    // The category only has to contain Dynamics, so other sub-categories may sit beside it.
    EXPECT_TRUE (d.category.contains ("Dynamics")) << d.category;
}

TEST (VST3Host, ParametersAsTheHostSeesThem)
{
    auto plugin = loadOrvane();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Orvane 9170");

    const char* names[] {
        "Left Input Gain", "Right Input Gain", "Left-Lat Threshold", "Right-Vert Threshold",
        "Left-Lat Time Constant", "Right-Vert Time Constant", "Left-Lat Metering", "Right-Vert Metering",
        "AGC", "Left-Lat Meter Zero", "Right-Vert Meter Zero", "Left-Lat Balance", "Right-Vert Balance",
        "Upper Meter Mechanical Zero", "Lower Meter Mechanical Zero", "B+ Volt Adj",
        "Left-Lat DC Threshold", "Right-Vert DC Threshold", "Power", "Stereo Link", "Sidechain", "Output Make-up"
    };

    const auto& params = plugin->getParameters();
    // ASSERT stops the test when there are fewer parameters, so the indexed loop below cannot read
    // past the end.
    ASSERT_EQ (params.size(), 24);

    // A length of 100 lets long names compare untruncated, and the streamed index names the
    // failing parameter.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (params[i]->getName (100), names[i]) << i;

    // The wrapper adds its bypass and program parameters after ours.
    EXPECT_NE (parameterNamed (*plugin, "Bypass"), nullptr);
    EXPECT_NE (parameterNamed (*plugin, "Program"), nullptr);

    // These are the defaults' texts as the plug-in formats them; index 0 shows both the step and
    // its dB value.
    EXPECT_EQ (params[0]->getCurrentValueAsText(), "10  (-10 dB)");
    EXPECT_EQ (params[2]->getCurrentValueAsText(), "5.0");
    EXPECT_EQ (params[4]->getCurrentValueAsText(), "2");
    EXPECT_EQ (params[6]->getCurrentValueAsText(), "ZERO");
    EXPECT_EQ (params[8]->getCurrentValueAsText(), "Left/Right");
    EXPECT_EQ (params[21]->getLabel(), "dB");
}

TEST (VST3Host, BusesAsTheHostSeesThem)
{
    auto plugin = loadOrvane();
    ASSERT_NE (plugin, nullptr);

    // At least two input buses must exist before getBus (true, 1) is read below.
    ASSERT_GE (plugin->getBusCount (true), 2);
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
}

TEST (VST3Host, ProcessesABlockAndRoundTripsState)
{
    auto plugin = loadOrvane();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (44100.0, 512);

    // One buffer serves both inputs and outputs, so it needs the larger of the total input
    // channels and 2; a stereo sidechain makes it 4.
    juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels() > 2 ? plugin->getTotalNumInputChannels() : 2, 512);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, 0.1f * std::sin ((float) i * 0.0627f));

    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    // Only the two main output channels are checked.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    // Move a parameter, save, reset it, restore.
    auto* threshold = plugin->getParameters()[2];
    // setValueNotifyingHost takes a normalised 0-to-1 value.
    threshold->setValueNotifyingHost (0.73f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    // A different value makes sure the restore has to move the parameter back.
    threshold->setValueNotifyingHost (0.1f);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (threshold->getValue(), 0.73f, 1.0e-6f);

    plugin->releaseResources();
}
