#include "PresetBar.h"

#include "PluginProcessor.h"
#include "TanMenuLookAndFeel.h"

// Interim strip until the preset strip lands: it follows the current program and draws a plain bar.
PresetBar::PresetBar (OrvProcessor& p, TanMenuLookAndFeel& lf)
    : processor (p), menuLookAndFeel (lf)
{
    shownProgram = (float) processor.getCurrentProgram();
}

PresetBar::~PresetBar() = default;

void PresetBar::mouseDown (const juce::MouseEvent&) {}
void PresetBar::mouseUp (const juce::MouseEvent&) {}
void PresetBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void PresetBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1f1914));
}

void PresetBar::tick (float, float power)
{
    barPower = power;
    shownProgram = (float) processor.getCurrentProgram();
}

void PresetBar::openMenu() {}
void PresetBar::selectProgram (int index) { processor.setCurrentProgram (index); }
void PresetBar::stepProgram (int delta)
{
    const auto n = processor.getNumPrograms();
    selectProgram ((n + processor.getCurrentProgram() + delta) % n);
}
