#pragma once

// Stand-in for the editor's header in the engine-only test tree (tests/engineonly): the
// processor's createEditor() gets JUCE's generic editor, so neither the editor nor its
// artwork has to be built there.

#include <juce_audio_processors/juce_audio_processors.h>

class OrvProcessor;

class OrvEditor final : public juce::GenericAudioProcessorEditor
{
public:
    explicit OrvEditor (juce::AudioProcessor& p) : juce::GenericAudioProcessorEditor (p) {}
};
