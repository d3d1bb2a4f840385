#include "PluginProcessor.h"
#include "FactoryPrograms.h"

int OrvProcessor::getNumPrograms()                  { return static_cast<int> (kPrograms.size()); }
int OrvProcessor::getCurrentProgram()               { return currentProgram; }
void OrvProcessor::setCurrentProgram (int)          {}
const juce::String OrvProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, getNumPrograms()) ? juce::String (kPrograms[(size_t) index].name) : juce::String();
}
void OrvProcessor::changeProgramName (int, const juce::String&) {}

// Interim state: the parameter tree only, until the full state block lands.
void OrvProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameterState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameterState.state.getType()))
            parameterState.replaceState (juce::ValueTree::fromXml (*xml));
}
