#include "PluginProcessor.h"
#include "FactoryPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const juce::Identifier kProgramAttribute { "program" };
    const juce::Identifier kEditorScaleAttribute { "editorScale" };
    const juce::Identifier kIdAttribute { "id" };
    const juce::Identifier kValueAttribute { "value" };

    constexpr float kDefaultEditorScale = 0.7f;
    constexpr double kMinEditorScale = 0.5;
    constexpr double kMaxEditorScale = 2.0;

    /** One parameter write of a program: the ID and the real value it receives. */
    struct ProgramValue
    {
        const char* id;
        float value;
    };

    /** The 20 values a program writes, in the order they are written. Power and sidechain are
        left alone, and the meter calibration goes back to its neutral setting.
    */
    std::array<ProgramValue, 20> valuesOf (const FactoryProgram& p)
    {
        return { {
            { "inL",    (float) p.inL },
            { "inR",    (float) p.inR },
            { "thL",    p.thL },
            { "thR",    p.thR },
            { "tcL",    (float) (p.tcL - 1) },   // switch position to choice index
            { "tcR",    (float) (p.tcR - 1) },
            { "agc",    (float) p.agc },
            { "link",   (float) p.link },
            { "metL",   1.0f },                  // "ZERO"
            { "metR",   1.0f },
            { "dcL",    p.dcL },
            { "dcR",    p.dcR },
            { "bplus",  p.bplus },
            { "balL",   p.balL },
            { "balR",   p.balR },
            { "makeup", p.makeup },
            { "zeroL",  0.0f },
            { "zeroR",  0.0f },
            { "vuzL",   0.0f },
            { "vuzR",   0.0f }
        } };
    }

    /** Whether the text after an '&' is one of XML's five named references or a numeric one,
        closed by ';'. */
    bool isCompleteReference (const char* c, const char* end)
    {
        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (std::ptrdiff_t) std::strlen (name);

            if (end - c >= length && std::equal (name, name + length, c))
                return true;
        }

        if (c == end || *c != '#')
            return false;

        ++c;
        const auto hex = c != end && (*c == 'x' || *c == 'X');

        if (hex)
            ++c;

        const auto* digitsStart = c;

        while (c != end && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *c) >= 0
                                : juce::CharacterFunctions::isDigit (*c)))
            ++c;

        const auto digits = c - digitsStart;
        return digits > 0 && digits <= (hex ? 8 : 12) && c != end && *c == ';';
    }

    /** JUCE's XML reader never returns on some malformed text: text that is not valid UTF-8
        (it can step past the end), a processing instruction followed by text inside an element
        (it steps back and forth over it), and an incomplete character reference (it steps past
        the end). None is ever in a block this processor writes, where the only processing
        instruction is the leading declaration, so such a block is ignored like any other that
        does not parse.
    */
    bool isSafeToParse (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 8)
            return true;    // too short for JUCE to parse at all

        const auto* bytes = static_cast<const char*> (data);
        const auto textLength = juce::jmin ((int) juce::ByteOrder::littleEndianInt (bytes + 4), sizeInBytes - 8);

        if (textLength <= 0)
            return true;    // JUCE refuses it unparsed

        const auto* text = bytes + 8;

        if (! juce::CharPointer_UTF8::isValidString (text, textLength))
            return false;

        static constexpr char kPiStart[] = { '<', '?' };
        const auto* end = std::find (text, text + textLength, '\0');
        auto* from = std::find_if_not (text, end, [] (char c) { return juce::CharacterFunctions::isWhitespace (c); });

        if (end - from >= 2 && from[0] == '<' && from[1] == '?')
            from += 2;      // the declaration

        if (std::search (from, end, std::begin (kPiStart), std::end (kPiStart)) != end)
            return false;

        // Every '&' must start a complete reference: the reader steps past the end of the text
        // after a malformed one.
        for (auto* c = text; c != end; ++c)
            if (*c == '&' && ! isCompleteReference (c + 1, end))
                return false;

        return true;
    }

    /** XML forbids an attribute name twice in one element, but JUCE's reader keeps both and its
        value trees then disagree about which one counts. Such text is not well-formed XML. */
    bool hasRepeatedAttribute (const juce::XmlElement& e)
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
            for (int j = i + 1; j < e.getNumAttributes(); ++j)
                if (e.getAttributeName (i) == e.getAttributeName (j))
                    return true;

        for (auto* child : e.getChildIterator())
            if (hasRepeatedAttribute (*child))
                return true;

        return false;
    }

    /** The real value of a parameter, as the state's "value" attribute holds it. */
    float realValueOf (const juce::RangedAudioParameter& p)
    {
        return p.convertFrom0to1 (p.getValue());
    }

    /** A "value" read as a double and brought into the parameter's range before it is narrowed
        to float, so that a huge number cannot overflow the conversion. Infinities clamp too.
    */
    float clampedRealValue (const juce::RangedAudioParameter& p, double value)
    {
        const auto& range = p.getNormalisableRange();
        return (float) juce::jlimit ((double) range.start, (double) range.end, value);
    }
}

//==============================================================================
int OrvProcessor::getNumPrograms()
{
    return static_cast<int> (kPrograms.size());
}

int OrvProcessor::getCurrentProgram()
{
    return currentProgram;
}

void OrvProcessor::setCurrentProgram (int index)
{
    if ((unsigned int) index >= (unsigned int) kPrograms.size())
        return;

    currentProgram = index;

    // Raised before any value moves, so the audio thread restarts the gain cells even if it
    // sees only some of the new values at its next block.
    ++resetCounter;

    for (const auto& v : valuesOf (kPrograms[(size_t) index]))
    {
        if (auto* p = parameterState.getParameter (v.id))
        {
            // A part held on the faceplate keeps its one gesture; this write goes inside it.
            gestures.begin (*p);
            p->setValueNotifyingHost (p->convertTo0to1 (v.value));
            gestures.end (*p);
        }
    }
}

const juce::String OrvProcessor::getProgramName (int index)
{
    if ((unsigned int) index >= (unsigned int) kPrograms.size())
        return {};

    return juce::String (kPrograms[(size_t) index].name);
}

void OrvProcessor::changeProgramName (int, const juce::String&)
{
}

//==============================================================================
void OrvProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = parameterState.copyState();

    // JUCE's parameter state writes a value into its tree only when the parameter changes, so
    // after a restore a child can lack its value (the block had none) or keep a value the
    // parameter brought into its range; write every parameter's present value.
    for (auto* param : getParameters())
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            auto child = copy.getChildWithProperty (kIdAttribute, p->paramID);

            if (! child.isValid())
            {
                child = juce::ValueTree ("PARAM");
                child.setProperty (kIdAttribute, p->paramID, nullptr);
                copy.appendChild (child, nullptr);
            }

            child.setProperty (kValueAttribute, (double) realValueOf (*p), nullptr);
        }
    }

    copy.setProperty (kProgramAttribute, currentProgram, nullptr);
    copy.setProperty (kEditorScaleAttribute, (double) editorScale, nullptr);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    if (! isSafeToParse (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return;

    // Letter case is not significant in the root tag; an older or hand-edited block may differ.
    if (! xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // Read wide so that a huge number clamps to the last program instead of wrapping around.
    const auto program = (juce::int64) tree.getProperty (kProgramAttribute, 0);
    currentProgram = (int) juce::jlimit ((juce::int64) 0, (juce::int64) getNumPrograms() - 1, program);

    const auto scale = tree.hasProperty (kEditorScaleAttribute)
                           ? (double) tree.getProperty (kEditorScaleAttribute)
                           : (double) kDefaultEditorScale;
    editorScale = std::isnan (scale) ? kDefaultEditorScale
                                     : (float) juce::jlimit (kMinEditorScale, kMaxEditorScale, scale);

    // A value that reads as not-a-number would poison the parameter when the tree is handed
    // over; put the parameter's present value in its place so the parameter keeps it.
    for (auto child : tree)
    {
        if (! child.hasProperty (kValueAttribute))
            continue;

        if (auto* p = parameterState.getParameter (child.getProperty (kIdAttribute).toString()))
            if (std::isnan ((double) child.getProperty (kValueAttribute)))
                child.setProperty (kValueAttribute, (double) realValueOf (*p), nullptr);
    }

    parameterState.replaceState (tree);

    // Pushed after the hand-over, so that listeners find the restored tree already in place.
    for (auto* param : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (param);

        if (p == nullptr)
            continue;

        const auto child = parameterState.state.getChildWithProperty (kIdAttribute, p->paramID);

        if (! child.isValid() || ! child.hasProperty (kValueAttribute))
            continue;

        const auto value = (double) child.getProperty (kValueAttribute);

        if (std::isnan (value))
            continue;

        p->setValueNotifyingHost (p->convertTo0to1 (clampedRealValue (*p, value)));
    }
}
