/*
 * Builds the plug-in window: the faceplate panel on top, the preset bar below and the resize grip
 * in the corner. Every size is taken from a width through widthForScale and heightForWidth, so the
 * window keeps one aspect ratio between half and twice the base size. resized lays out the
 * children, stores the scale in the processor and stamps the resize time. A 16 ms timer advances
 * the panel and bar by a fixed step and repaints the corner where paintOverChildren draws the
 * fading zoom badge.
 */
#include "PluginEditor.h"

#include "JuceCompat.h"
#include "PluginProcessor.h"

namespace
{
    // Each tick advances the animation by this fixed step, whatever the actual timer interval was.
    constexpr float kTickSeconds = 1.0f / 60.0f;

    // Window width for a size factor, held between half and twice the base size.
    int widthForScale (float scale)
    {
        // Out-of-range factors are clamped to the limits; inside them the base width is scaled and
        // rounded.
        if (scale < 0.5f)
            return OrvEditor::kBaseWidth / 2;

        if (scale > 2.0f)
            return OrvEditor::kBaseWidth * 2;

        return juce::roundToInt ((float) OrvEditor::kBaseWidth * scale);
    }

    int heightForWidth (int width)
    {
        // The height follows from the width at kWindowHeight : kArtworkWidth.
        return juce::roundToInt ((float) width * (float) layout::kWindowHeight / (float) layout::kArtworkWidth);
    }
}

//==============================================================================
ResizeTab::ResizeTab (OrvEditor& editorToResize)
    : owner (editorToResize)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizeTab::~ResizeTab() = default;

void ResizeTab::mouseDown (const juce::MouseEvent&)
{
    // The size is captured at the press, so the drag is measured from it and not from each resized
    // step.
    startBounds = owner.getBounds();
    dragging = true;
    owner.repaint();
}

void ResizeTab::mouseDrag (const juce::MouseEvent& e)
{
    // Positions are taken relative to the editor because the tab moves as the editor resizes.
    const auto e2 = e.getEventRelativeTo (&owner);
    const auto dx = juce::roundToInt (e2.position.x - e2.mouseDownPosition.x);
    const auto dy = juce::roundToInt (e2.position.y - e2.mouseDownPosition.y);

    // The larger movement, measured in width, wins.
    const auto growth = juce::jmax (dx, (int) ((float) dy * (float) layout::kArtworkWidth / (float) layout::kWindowHeight));
    const auto scale = (float) (growth + startBounds.getWidth()) / (float) OrvEditor::kBaseWidth;
    const auto w = widthForScale (scale);

    // The top-left corner stays put; only the size changes.
    owner.setBounds (owner.getX(), owner.getY(), w, heightForWidth (w));
}

void ResizeTab::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    owner.repaint();
}

void ResizeTab::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0x60000000));

    // Dark strokes first, then lighter ones shifted by 0.8 px, for an engraved look.
    for (auto d : { 6.0f, 11.0f, 16.0f })
        g.drawLine (w - d, h - 3.0f, w - 3.0f, h - d, 2.2f);

    g.setColour (juce::Colour (0xb0d9cfba));

    for (auto d : { 6.0f, 11.0f, 16.0f })
        g.drawLine (w - d - 0.8f, h - 4.0f, w - 4.0f, h - d - 0.8f, 1.2f);
}

//==============================================================================
OrvEditor::OrvEditor (OrvProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      tab (*this)
{
    panel = std::make_unique<OrvPanel> (processorRef);
    addAndMakeVisible (*panel);

    bar = std::make_unique<PresetBar> (processorRef, lookAndFeel);
    addAndMakeVisible (*bar);

    addAndMakeVisible (tab);

    // The host may resize the window, but no built-in corner resizer is added; the tab does that
    // job.
    setResizable (true, false);
    setResizeLimits (kBaseWidth / 2, kBaseHeight / 2, kBaseWidth * 2, kBaseHeight * 2);

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio (kAspectRatio);

    // The stored scale is restored, clamped to the same half-to-double range as the limits.
    const auto scale = juce::jlimit (0.5f, 2.0f, processorRef.editorScale.load());
    // Until now resized must not overwrite editorScale. From here, the setSize below stores the
    // restored scale.
    ready = true;

    const auto w = widthForScale (scale);
    setSize (w, heightForWidth (w));

    // No badge when the window opens.
    lastResizeMs = -1.0e9;
    // 16 ms gives roughly 60 ticks a second, matching kTickSeconds.
    startTimer (16);
}

OrvEditor::~OrvEditor()
{
    // The timer is stopped before the members are destroyed, so a callback cannot reach a freed
    // panel.
    stopTimer();
}

//==============================================================================
void OrvEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

float OrvEditor::badgeOpacity (double nowMs) const noexcept
{
    if (tab.dragging)
        return 1.0f;

    // The badge is fully shown for 1500 ms after a resize, then fades over 300 ms. At 1650 ms, for
    // example, the opacity is (1800 − 1650) / 300 = 0.5.
    return (float) juce::jlimit (0.0, 1.0, (lastResizeMs + 1800.0 - nowMs) / 300.0);
}

void OrvEditor::paintOverChildren (juce::Graphics& g)
{
    const auto a = badgeOpacity (clockMs());

    if (a <= 0.0f)
        return;

    // A fill colour replaces the context's opacity, so the fade goes into each colour.
    g.setOpacity (a);

    const auto text = juce::String (juce::roundToInt ((float) getWidth() / (float) kBaseWidth * 100.0f)) + " %";
    const auto font = orv::compat::makeFont (20.0f, juce::Font::bold);
    const auto tw = orv::compat::stringWidth (font, text);
    // The box sits 36 px from the right edge and 40 px from the bottom, inside the area the timer
    // repaints.
    const auto box = juce::Rectangle<float> ((float) getWidth() - (tw + 28.0f) - 36.0f, (float) getHeight() - 74.0f, tw + 28.0f, 34.0f);

    g.setColour (juce::Colour (0xe6141110).withMultipliedAlpha (a));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (juce::Colour (0x80d9c9a0).withMultipliedAlpha (a));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
    g.setColour (juce::Colour (0xfff0e6cf).withMultipliedAlpha (a));
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}

void OrvEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The panel keeps the artwork's aspect ratio, and the bar gets the remaining height.
    const auto ph = juce::roundToInt ((float) w * (float) layout::kArtworkHeight / (float) layout::kArtworkWidth);

    if (panel != nullptr)
        panel->setBounds (0, 0, w, ph);

    if (bar != nullptr)
        bar->setBounds (0, ph, w, h - ph);

    tab.setBounds (w - 26, h - 26, 26, 26);

    // The guard keeps the sizing done during construction from writing over the stored scale.
    if (ready)
    {
        processorRef.editorScale = (float) w / (float) kBaseWidth;
        lastResizeMs = clockMs();
    }

    repaint();
}

void OrvEditor::timerCallback()
{
    panel->tick (kTickSeconds);
    bar->tick (kTickSeconds, panel->powerLevel);

    // The 2200 ms window outlasts the 1800 ms fade, so the frame where the badge vanishes is still
    // painted.
    if (clockMs() - lastResizeMs < 2200.0)
        repaint (getWidth() - 240, getHeight() - 140, 240, 140);
}
