// Programs and saved state as a VST3 host sees them, through the built bundle.

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"

#include <limits>
#include <set>

using namespace orv::host;

namespace
{
    // Parameter indices in host order.
    namespace Param
    {
        enum Index { inL = 0, thL = 2, tcL = 4, metL = 6, zeroL = 9, balR = 12, bplus = 15, dcL = 16,
                     power = 18, link = 19, sc = 20, makeup = 21 };
    }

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

    juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** A parameter's saved value, or NaN when the block has no such child. */
    double valueIn (const juce::XmlElement& xml, const juce::String& id)
    {
        if (auto* child = xml.getChildByAttribute ("id", id))
            return child->getDoubleAttribute ("value");

        return std::numeric_limits<double>::quiet_NaN();
    }

    std::unique_ptr<juce::XmlElement> processorXml (const juce::MemoryBlock& data)
    {
        return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    }
}

TEST (VST3Programs, HostSeesAllProgramsWithTheirNames)
{
    auto plugin = loadOrvane();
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
    auto plugin = loadOrvane();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();

    params[Param::power]->setValueNotifyingHost (0.0f);
    params[Param::sc]->setValueNotifyingHost (1.0f);
    params[Param::metL]->setValueNotifyingHost (0.0f);

    // Program 29: both inputs at the top, switch position 1, link on, make-up 0.7 dB. JUCE's
    // hosting keeps its own copy of the values and does not hear of changes the plug-in makes
    // by itself, so the values are read from what the plug-in saves.
    plugin->setCurrentProgram (29);
    EXPECT_EQ (plugin->getCurrentProgram(), 29);

    {
        auto xml = processorXml (componentData (hostStateOf (*plugin)));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("program"), 29);

        const std::pair<const char*, double> expected[] {
            { "inL", 20.0 }, { "inR", 20.0 }, { "thL", 2.22 }, { "tcL", 0.0 }, { "tcR", 0.0 }, { "link", 1.0 },
            { "dcL", 0.9 }, { "makeup", 0.7 }, { "metL", 1.0 }, { "power", 0.0 }, { "sc", 1.0 }
        };

        for (const auto& [id, value] : expected)
            EXPECT_NEAR (valueIn (*xml, id), value, 1.0e-5) << id;
    }

    // Program 139 through the host, then into a second instance whose values the host reads back.
    plugin->setCurrentProgram (139);
    EXPECT_EQ (plugin->getCurrentProgram(), 139);
    const auto state = hostStateOf (*plugin);

    auto second = loadOrvane();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    const auto& seen = second->getParameters();

    EXPECT_EQ (second->getCurrentProgram(), 139);
    EXPECT_EQ (seen[Param::inL]->getCurrentValueAsText(), "17  (-3 dB)");
    EXPECT_EQ (seen[Param::thL]->getCurrentValueAsText(), "5.1");
    EXPECT_NEAR (seen[Param::balR]->getValue(), 0.3f, 1.0e-5f);
    EXPECT_NEAR (seen[Param::bplus]->getValue(), 0.15f, 1.0e-5f);
    EXPECT_FLOAT_EQ (seen[Param::link]->getValue(), 0.0f);
    EXPECT_NEAR (seen[Param::makeup]->getValue(), 4.5f / 24.0f, 1.0e-5f);
    EXPECT_EQ (seen[Param::metL]->getCurrentValueAsText(), "ZERO");

    // A program never switches the unit or the sidechain.
    EXPECT_FLOAT_EQ (seen[Param::power]->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (seen[Param::sc]->getValue(), 1.0f);
}

TEST (VST3Programs, StateRoundTripThroughTheWrapper)
{
    auto source = loadOrvane();
    ASSERT_NE (source, nullptr);

    source->setCurrentProgram (77);
    const auto& sourceParams = source->getParameters();
    sourceParams[Param::power]->setValueNotifyingHost (0.0f);
    sourceParams[Param::thL]->setValueNotifyingHost (0.37f);
    sourceParams[Param::zeroL]->setValueNotifyingHost (0.8f);

    const auto hostState = hostStateOf (*source);

    // The processor's block sits first in the wrapper's data, with the program it reports.
    auto data = componentData (hostState);
    auto xml = processorXml (data);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVANE");
    EXPECT_EQ (xml->getIntAttribute ("program"), 77);
    EXPECT_EQ (xml->getDoubleAttribute ("editorScale"), (double) 0.7f);
    EXPECT_EQ (xml->getNumChildElements(), 22);
    EXPECT_EQ (valueIn (*xml, "power"), 0.0);
    EXPECT_NEAR (valueIn (*xml, "thL"), 3.7, 1.0e-5);
    EXPECT_EQ (valueIn (*xml, "inR"), 15.0);

    // Give it an editor size of its own, keeping the wrapper's trailing data as it was.
    xml->setAttribute ("editorScale", 1.25);
    const auto oldLength = 9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data.getData(), 4));
    ASSERT_LT (oldLength, data.getSize());   // the wrapper's own data follows
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    edited.append (juce::addBytesToPointer (data.getData(), oldLength), data.getSize() - oldLength);
    const auto editedState = withComponentData (hostState, edited);

    auto target = loadOrvane();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (editedState.getData(), (int) editedState.getSize());

    EXPECT_EQ (target->getCurrentProgram(), 77);

    const auto& targetParams = target->getParameters();
    EXPECT_FLOAT_EQ (targetParams[Param::power]->getValue(), 0.0f);
    EXPECT_NEAR (targetParams[Param::thL]->getValue(), 0.37f, 1.0e-6f);
    EXPECT_NEAR (targetParams[Param::zeroL]->getValue(), 0.8f, 1.0e-6f);
    EXPECT_EQ (targetParams[Param::inL]->getCurrentValueAsText(), "12  (-8 dB)");

    // What the target saves again holds the same program, size and values.
    auto againXml = processorXml (componentData (hostStateOf (*target)));
    ASSERT_NE (againXml, nullptr);
    EXPECT_EQ (againXml->getIntAttribute ("program"), 77);
    EXPECT_EQ ((float) againXml->getDoubleAttribute ("editorScale"), 1.25f);
    EXPECT_EQ (againXml->getNumChildElements(), 22);

    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ (valueIn (*againXml, id), child->getDoubleAttribute ("value")) << id;
    }
}
