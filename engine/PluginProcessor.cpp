/*
 * Builds the limiter's processor with a stereo main input and output, plus an optional stereo
 * sidechain input that starts disabled. It creates the parameter state from createLayout and fixes
 * the processor's identity: no MIDI and no reported tail. It also provides the editor, decides
 * which bus layouts a host may pick, and exposes the factory function the plugin wrapper calls.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"

//==============================================================================
OrvProcessor::OrvProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      parameterState (*this, nullptr, juce::Identifier ("ORVANE"), createLayout())
{
}

OrvProcessor::~OrvProcessor() = default;

//==============================================================================
const juce::String OrvProcessor::getName() const     { return "Orvane 9170"; }
double OrvProcessor::getTailLengthSeconds() const    { return 0.0; }
bool OrvProcessor::acceptsMidi() const               { return false; }
bool OrvProcessor::producesMidi() const              { return false; }
bool OrvProcessor::isMidiEffect() const              { return false; }

juce::AudioProcessorEditor* OrvProcessor::createEditor()   { return new OrvEditor (*this); }
bool OrvProcessor::hasEditor() const                       { return true; }

bool OrvProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto mainIn = layout.getMainInputChannelSet();
    const auto mainOut = layout.getMainOutputChannelSet();

    // Input and output must have the same channel set, so a mono-in, stereo-out layout is refused.
    if (mainIn != mainOut)
        return false;

    if (mainIn != juce::AudioChannelSet::stereo() && mainIn != juce::AudioChannelSet::mono())
        return false;

    if (layout.inputBuses.size() > 1)
    {
        // Bus 1 is the sidechain declared in the constructor. It may be disabled, mono or stereo,
        // whatever the main layout is, so a mono main bus with a stereo key passes.
        const auto& key = layout.inputBuses.getReference (1);

        if (! key.isDisabled() && key != juce::AudioChannelSet::mono() && key != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new processor.
    return new OrvProcessor();
}
