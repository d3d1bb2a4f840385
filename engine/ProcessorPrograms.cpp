#include "PluginProcessor.h"
#include "FactoryPrograms.h"
#include "StateBlock.h"

#include <algorithm>
#include <cmath>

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

    /** A number from an attribute's text, as JUCE reads it. JUCE adds up the digits of an
        exponent in an int, which overflows past nine of them; an exponent of more than six
        digits is past the range of a double anyway, so it is cut to six nines first and
        reads as the infinity or zero it stands for. Any other text reads exactly as before.
    */
    double numberOf (const juce::var& v)
    {
        if (! v.isString())
            return (double) v;

        const auto text = v.toString();

        // The exponent where JUCE's reader finds one: after a sign and digits with one point.
        auto t = text.getCharPointer();
        t.incrementToEndOfWhitespace();

        if (*t == '-' || *t == '+')
            ++t;

        for (auto point = false; t.isDigit() || (! point && *t == '.'); ++t)
            point = point || *t == '.';

        if (*t != 'e' && *t != 'E')
            return text.getDoubleValue();

        ++t;

        if (*t == '-' || *t == '+')
            ++t;

        while (*t == '0')
            ++t;

        const auto digitsStart = t;
        int digits = 0;

        for (; t.isDigit() && digits <= 6; ++t)
            ++digits;

        if (digits <= 6)
            return text.getDoubleValue();

        while (t.isDigit())
            ++t;

        return (juce::String (text.getCharPointer(), digitsStart) + "999999" + juce::String (t)).getDoubleValue();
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

    copy.setProperty (kProgramAttribute, currentProgram.load(), nullptr);
    copy.setProperty (kEditorScaleAttribute, (double) editorScale.load(), nullptr);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);

    // Unknown content of a restored block can break a limit once written: JUCE escapes every
    // character outside ASCII, and what is added here can take a block that sat at a limit past
    // it. A name set on the tree by code need not be an XML name. Rather than a block this
    // processor could not read back, write only what it reads: the program, the size and one
    // child per parameter.
    if (! StateBlock::read (destData.getData(), (int) destData.getSize()).isValid())
    {
        juce::ValueTree own (copy.getType());
        own.setProperty (kProgramAttribute, copy.getProperty (kProgramAttribute), nullptr);
        own.setProperty (kEditorScaleAttribute, copy.getProperty (kEditorScaleAttribute), nullptr);

        for (auto* param : getParameters())
        {
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (param))
            {
                juce::ValueTree child ("PARAM");
                child.setProperty (kIdAttribute, p->paramID, nullptr);
                child.setProperty (kValueAttribute, (double) realValueOf (*p), nullptr);
                own.appendChild (child, nullptr);
            }
        }

        if (auto xml = own.createXml())
            copyXmlToBinary (*xml, destData);
    }
}

void OrvProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Bounded and checked as well-formed before anything changes; see StateBlock.
    auto tree = StateBlock::read (data, sizeInBytes);

    if (! tree.isValid())
        return;

    // Letter case is not significant in the root tag; an older or hand-edited block may differ.
    if (! tree.getType().toString().equalsIgnoreCase (parameterState.state.getType().toString()))
        return;

    // Read wide so that a huge number clamps to the last program instead of wrapping around.
    const auto program = (juce::int64) tree.getProperty (kProgramAttribute, 0);
    currentProgram = (int) juce::jlimit ((juce::int64) 0, (juce::int64) getNumPrograms() - 1, program);

    const auto scale = tree.hasProperty (kEditorScaleAttribute)
                           ? numberOf (tree.getProperty (kEditorScaleAttribute))
                           : (double) kDefaultEditorScale;
    editorScale = std::isnan (scale) ? kDefaultEditorScale
                                     : (float) juce::jlimit (kMinEditorScale, kMaxEditorScale, scale);

    // The parameter state reads each value from the tree when it is handed over: give it the
    // numbers, read here. A value that reads as not-a-number would poison the parameter; put
    // the parameter's present value in its place so the parameter keeps it.
    for (auto child : tree)
    {
        if (! child.hasProperty (kValueAttribute))
            continue;

        if (auto* p = parameterState.getParameter (child.getProperty (kIdAttribute).toString()))
        {
            const auto value = numberOf (child.getProperty (kValueAttribute));
            child.setProperty (kValueAttribute, std::isnan (value) ? (double) realValueOf (*p) : value, nullptr);
        }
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
