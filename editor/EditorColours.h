#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed colours, shared by the preset strip and the menu look-and-feel.
namespace
{
    const juce::Colour kPaint   { 0xff1f1914 };  // strip background; menu text, ruling and border
    const juce::Colour kAged    { 0xffd9bd6a };  // labels of the strip's toggles
    const juce::Colour kTan     { 0xffd6be92 };  // menu paper
    const juce::Colour kTanDark { 0xffb79a6a };  // highlighted menu item
    const juce::Colour kInk     { 0xff2a1f17 };  // program drum and reading line
}
