#pragma once

// Loading the built bundle through JUCE's VST3 hosting, shared by the host tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace orv::host
{
    /** The built "Orvane 9170.vst3" bundle folder. */
    inline juce::File bundlePath()
    {
        return juce::File (juce::String (ORV_VST3_BUNDLE)).getChildFile (".");
    }

    /** A new instance of the plug-in, made the way a host makes one; null if the bundle has no
        plug-in in it. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadOrvane (double rate = 44100.0, int block = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath().getFullPathName());

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    /** The host-side parameter with this name, or null. */
    inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }
}
