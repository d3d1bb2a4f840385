// Programs and saved state as a VST3 host sees them, through the built bundle.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadBundle()
    {
        const auto bundle = juce::File (juce::String (ORV_VST3_BUNDLE)).getChildFile (".");

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // Parameter indices in host order.
    enum Index { inL = 0, inR = 1, thL = 2, thR = 3, tcL = 4, tcR = 5, metL = 6, agc = 8, zeroL = 9,
                 balR = 12, bplus = 15, dcL = 16, power = 18, link = 19, sc = 20, makeup = 21 };

    /** The processor's own block inside the host's state: the wrapper's "IComponent" data. */
    juce::MemoryBlock componentData (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock data;

        if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                data.fromBase64Encoding (component->getAllSubText());

        return data;
    }

    juce::MemoryBlock withComponentData (const juce::MemoryBlock& hostState, const juce::MemoryBlock& data)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = head->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (data.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*head, result);
        return result;
    }

    std::unique_ptr<juce::XmlElement> processorXml (const juce::MemoryBlock& data)
    {
        return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    }
}

TEST (VST3Programs, HostSeesAllProgramsWithTheirNames)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getNumPrograms(), 150);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    const std::pair<int, const char*> samples[] {
        { 0, "Factory Default" }, { 1, "Wider Mix: Centre Squeeze" }, { 29, "Brickwall 917" },
        { 55, "Nylon Guitar Soft" }, { 56, "Harpsichord Gentle" }, { 81, "808 Sub Hold Down" },
        { 123, "Master Vinyl Pre-Cut Loud (Lat/Vert)" }, { 149, "Position 3 Bass Hold" }
    };

    for (const auto& [index, name] : samples)
        EXPECT_EQ (plugin->getProgramName (index), name) << index;

    std::set<juce::String> names;

    for (int i = 0; i < 150; ++i)
    {
        EXPECT_TRUE (plugin->getProgramName (i).isNotEmpty()) << i;
        names.insert (plugin->getProgramName (i));
    }

    EXPECT_EQ (names.size(), 150u);
}

TEST (VST3Programs, HostProgramChoiceSetsTheParameters)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();

    params[power]->setValueNotifyingHost (0.0f);
    params[sc]->setValueNotifyingHost (1.0f);
    params[metL]->setValueNotifyingHost (0.0f);

    // Program 29: both inputs at the top, switch position 1, link on, make-up 0.7 dB.
    plugin->setCurrentProgram (29);
    EXPECT_EQ (plugin->getCurrentProgram(), 29);
    EXPECT_FLOAT_EQ (params[inL]->getValue(), 1.0f);
    EXPECT_NEAR (params[thL]->getValue(), 0.222f, 1.0e-5f);
    EXPECT_FLOAT_EQ (params[tcL]->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (params[link]->getValue(), 1.0f);
    EXPECT_NEAR (params[dcL]->getValue(), 0.95f, 1.0e-5f);
    EXPECT_NEAR (params[makeup]->getValue(), 0.7f / 24.0f, 1.0e-5f);
    EXPECT_EQ (params[metL]->getCurrentValueAsText(), "ZERO");

    // Program 139: uneven balance trims, starved B+.
    plugin->setCurrentProgram (139);
    EXPECT_EQ (plugin->getCurrentProgram(), 139);
    EXPECT_EQ (params[inL]->getCurrentValueAsText(), "17  (-3 dB)");
    EXPECT_EQ (params[thL]->getCurrentValueAsText(), "5.1");
    EXPECT_NEAR (params[balR]->getValue(), 0.3f, 1.0e-5f);
    EXPECT_NEAR (params[bplus]->getValue(), 0.15f, 1.0e-5f);
    EXPECT_FLOAT_EQ (params[link]->getValue(), 0.0f);
    EXPECT_NEAR (params[makeup]->getValue(), 4.5f / 24.0f, 1.0e-5f);

    // A program never switches the unit or the sidechain.
    EXPECT_FLOAT_EQ (params[power]->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (params[sc]->getValue(), 1.0f);
}

TEST (VST3Programs, StateRoundTripThroughTheWrapper)
{
    auto source = loadBundle();
    ASSERT_NE (source, nullptr);

    source->setCurrentProgram (77);
    const auto& sourceParams = source->getParameters();
    sourceParams[power]->setValueNotifyingHost (0.0f);
    sourceParams[thL]->setValueNotifyingHost (0.37f);
    sourceParams[zeroL]->setValueNotifyingHost (0.8f);

    juce::MemoryBlock hostState;
    source->getStateInformation (hostState);

    // The processor's block sits first in the wrapper's data, with the program it reports.
    auto data = componentData (hostState);
    auto xml = processorXml (data);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
    EXPECT_EQ (xml->getIntAttribute ("program"), 77);
    EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), (double) 0.7f);
    EXPECT_EQ (xml->getChildByAttribute ("id", "power")->getDoubleAttribute ("value"), 0.0);

    // Give it an editor size of its own, keeping the wrapper's trailing data as it was.
    xml->setAttribute ("editorScale", 1.25);
    const auto oldLength = 9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data.getData(), 4));
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    edited.append (juce::addBytesToPointer (data.getData(), oldLength), data.getSize() - oldLength);
    const auto editedState = withComponentData (hostState, edited);

    auto target = loadBundle();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (editedState.getData(), (int) editedState.getSize());

    EXPECT_EQ (target->getCurrentProgram(), 77);

    const auto& targetParams = target->getParameters();
    for (int i = 0; i < 22; ++i)
        EXPECT_NEAR (targetParams[i]->getValue(), sourceParams[i]->getValue(), 1.0e-6f) << sourceParams[i]->getName (100);

    // What the target saves again holds the same program, size and values.
    juce::MemoryBlock again;
    target->getStateInformation (again);
    auto againXml = processorXml (componentData (again));
    ASSERT_NE (againXml, nullptr);
    EXPECT_EQ (againXml->getIntAttribute ("program"), 77);
    EXPECT_EQ ((float) againXml->getDoubleAttribute ("editorScale"), 1.25f);

    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        ASSERT_NE (againXml->getChildByAttribute ("id", id), nullptr) << id;
        EXPECT_EQ (againXml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"),
                   child->getDoubleAttribute ("value")) << id;
    }
}
