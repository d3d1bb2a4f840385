#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

//==============================================================================
/** Keeps one change gesture per parameter towards the host. Whoever edits a parameter (a drag
    on the faceplate, a wheel turn, a double-click, a program change) opens and closes its
    gesture here; a gesture opened while another is still open on the same parameter is
    nested in it, so the host sees only the first begin and the last end and never takes a
    held knob as released.
*/
class ParameterGestures final
{
public:
    void begin (juce::AudioProcessorParameter& parameter)
    {
        if (auto* open = countOf (parameter))
        {
            if (open->fetch_add (1) != 0)
                return;
        }

        parameter.beginChangeGesture();
    }

    void end (juce::AudioProcessorParameter& parameter)
    {
        if (auto* open = countOf (parameter))
        {
            auto n = open->load();

            do
            {
                if (n <= 0)
                    return;   // nothing open: an unmatched end is not passed on
            }
            while (! open->compare_exchange_weak (n, n - 1));

            if (n != 1)
                return;
        }

        parameter.endChangeGesture();
    }

    /** How many gestures are open on the parameter (nested ones included). */
    int openOn (const juce::AudioProcessorParameter& parameter) const
    {
        const auto index = parameter.getParameterIndex();
        return juce::isPositiveAndBelow (index, (int) counts.size()) ? counts[(size_t) index].load() : 0;
    }

private:
    std::atomic<int>* countOf (const juce::AudioProcessorParameter& parameter)
    {
        const auto index = parameter.getParameterIndex();
        return juce::isPositiveAndBelow (index, (int) counts.size()) ? &counts[(size_t) index] : nullptr;
    }

    std::array<std::atomic<int>, 32> counts {};
};
