/*
 * Draws and drives the preset strip: a rolling program drum behind a backlit window, two arrow
 * buttons, a popup program menu and two lit parameter toggles. All geometry is in artwork pixels,
 * and paint and the mouse handlers turn it into component pixels with the factor getWidth() over
 * kArtworkWidth. Each frame the editor calls tick, which reads the processor's current program and
 * the "link" and "sc" parameters, moves shownProgram toward the current program on a damped spring
 * and repaints only when something visible moved. Clicks, the wheel and the menu change the
 * program through selectProgram; paint then reads shownProgram, barPower and pressed to draw the
 * frame.
 */
#include "PresetBar.h"

#include "DeviceImage.h"
#include "EditorColours.h"
#include "FaceplateLayout.h"
#include "FactoryPrograms.h"
#include "JuceCompat.h"
#include "PluginProcessor.h"
#include "TanMenuLookAndFeel.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace
{
    constexpr auto kArtworkWidth = (float) layout::kArtworkWidth;
    // Half the strip height, so the arrows, toggles and their hit tests all sit on the strip's
    // horizontal midline.
    constexpr float kRowY = (float) layout::kStripHeight / 2.0f;   // the control row's centre line

    // The backlit window the drum rolls behind, in artwork pixels of the strip.
    const juce::Rectangle<float> kDisplayWindow { 1087.5f, 39.0f, 1620.0f, 92.0f };

    // Centres of the left and right arrow caps on the row line, in artwork pixels.
    constexpr float kLeftArrowX = 982.5f;
    constexpr float kRightArrowX = 2812.5f;
    // Centres of the link and sidechain toggle caps; each toggle's lamp and two-line label extend
    // to the right of its centre.
    constexpr float kLinkX = 3225.0f;
    constexpr float kSidechainX = 402.5f;

    // The hit circles are larger than the drawn caps, so near misses still land.
    constexpr float kArrowHitRadius = 48.0f;
    // The toggle hit circle is 15 larger than its cap, the same margin as the arrows' 48 against
    // 38.
    constexpr float kToggleHitRadius = 61.0f;
    constexpr float kArrowCapRadius = 38.0f;
    constexpr float kToggleCapRadius = 46.0f;

    // paint places program i at (i - shownProgram) times this spacing from the window centre, so a
    // shownProgram of 4.5 puts programs 4 and 5 200 pixels either side of the marker.
    constexpr float kProgramSpacing = 400.0f;          // between names on the drum
    constexpr float kMaxNameWidth = 368.0f;            // 0.92 of the spacing; wider names are squeezed
    constexpr float kDrumFontHeight = 46.0f;
    constexpr float kLabelFontHeight = 38.0f;

    // The drum rides a spring of 1.6 Hz with a damping ratio of 0.82.
    constexpr float kDrumStiffness = 101.06476f;       // (2 pi 1.6)^2
    constexpr float kDrumDamping = 16.487078f;         // 2 * 0.82 * 2 pi 1.6
    // Used in tick: a jump from program 0 to 20 is 20 away, so the drum restarts at rest at 14 and
    // rolls only the last six places.
    constexpr float kLongJump = 12.0f;                 // farther than this, skip most of the way
    constexpr float kLongJumpRun = 6.0f;               // ... and roll only the last six programs

    // createMenu compares each program's category with this name; that category gets one top-level
    // item instead of a submenu.
    const juce::String kFactoryCategory { "Factory" };

    // Distance from the point to (centreX, kRowY); the test is strict, so a point exactly on the
    // radius misses.
    bool insideCircle (juce::Point<float> p, float centreX, float radius)
    {
        return std::hypot (p.x - centreX, p.y - kRowY) < radius;
    }

    // A toggle also answers on its lamp and label: 60 left of its centre to 300 right of it.
    bool insideToggle (juce::Point<float> p, float centreX)
    {
        // The rectangle also bounds the hit vertically, from 20 to 150 artwork pixels.
        return insideCircle (p, centreX, kToggleHitRadius)
            || juce::Rectangle<float> (centreX - 60.0f, 20.0f, 360.0f, 130.0f).contains (p);
    }

    // Float alphas are clamped the way juce::Colour::withAlpha maps them, without its range assertion.
    juce::Colour withAlpha (juce::Colour c, float alpha)
    {
        // The halo and lamp gradients in paint call this with alphas computed from glow and power
        // levels.
        return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    }

    // Bounds of a circle of the given diameter centred on the point, in the form fillEllipse
    // takes.
    juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }
}

//==============================================================================
PresetBar::PresetBar (OrvProcessor& p, TanMenuLookAndFeel& lf)
    : processor (p), menuLookAndFeel (lf)
{
    // Open at rest on the current program.
    shownProgram = (float) processor.getCurrentProgram();
}

// Closing the menu here means no open menu window still refers to the look-and-feel after the
// strip is gone.
PresetBar::~PresetBar()
{
    closeMenu();
}

// Safe to call when no menu is open: both loops then find nothing to change.
void PresetBar::closeMenu()
{
    // The open menu's windows draw with the editor's look-and-feel, which goes with the editor:
    // dismiss the menu first (its callback then sees no choice) and let go of the look-and-feel.
    // Menus of other windows are left alone.
    auto usesOurLook = [this] (juce::Component* c) { return c != nullptr && &c->getLookAndFeel() == &menuLookAndFeel; };
    auto& desktop = juce::Desktop::getInstance();

    // Escape makes a modal popup dismiss itself with result 0, which menuItemChosen ignores. The
    // loop counts down so that windows leaving the desktop do not shift the ones still to visit.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); usesOurLook (c) && c->isCurrentlyModal (false))
            c->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    // A second pass because some windows using the look-and-feel may not be modal, or may still be
    // on the desktop after the escape.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); usesOurLook (c))
            c->setLookAndFeel (nullptr);
}

//==============================================================================
void PresetBar::tick (float dt, float power)
{
    // Both parameters are read through their raw atomic values, so this works on the message
    // thread without locking the processor.
    const auto n = (float) processor.getCurrentProgram();
    const auto newLink = processor.parameterState.getRawParameterValue ("link")->load() > 0.5f;
    const auto newSc = processor.parameterState.getRawParameterValue ("sc")->load() > 0.5f;
    // Power changes smaller than 0.002 count as unchanged, so a steady but jittering power level
    // does not repaint a resting drum every frame.
    const auto changed = std::abs (power - barPower) > 0.002f || newLink != linkLit || newSc != scLit;

    barPower = power;
    linkLit = newLink;
    scLit = newSc;

    // Beyond kLongJump the drum is moved to within kLongJumpRun of the target and stopped, so the
    // spring never swings across dozens of names.
    if (std::abs (n - shownProgram) > kLongJump)
    {
        shownProgram = n > shownProgram ? n - kLongJumpRun : n + kLongJumpRun;
        drumVelocity = 0.0f;
    }

    // The drum still moves while it is more than 0.0005 programs from the target or turning faster
    // than 0.001 programs per second.
    if (std::abs (n - shownProgram) > 0.0005f || std::abs (drumVelocity) > 0.001f)
    {
        // Four substeps of a quarter frame each keep the stiff spring stable at low frame rates;
        // at 60 fps h is about 0.0042 s.
        const auto h = dt / 4.0f;

        for (int step = 0; step < 4; ++step)
        {
            // Semi-implicit Euler: velocity first, from spring force minus damping, then position
            // from the new velocity.
            drumVelocity += (kDrumStiffness * (n - shownProgram) - kDrumDamping * drumVelocity) * h;
            shownProgram += drumVelocity * h;
        }

        repaint();
    }
    else
    {
        // Snapping to the exact integer lets paint's floor and ceil give a tight range and stops
        // the spring from creeping forever.
        shownProgram = n;
        drumVelocity = 0.0f;

        // At rest the strip repaints only when the lamps or power changed.
        if (changed)
            repaint();
    }
}

//==============================================================================
void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    // Converts the click to artwork pixels: on a strip half the artwork width, s is 0.5 and a
    // click at x 500 becomes 1000.
    const auto s = (float) getWidth() / kArtworkWidth;
    const auto p = e.position / s;

    if (insideCircle (p, kLeftArrowX, kArrowHitRadius))
    {
        // pressed takes the same ids that paint compares against (-1, 1, 2, 3) to draw the
        // matching cap pushed in.
        pressed = -1;
        stepProgram (-1);
    }
    else if (insideCircle (p, kRightArrowX, kArrowHitRadius))
    {
        pressed = 1;
        stepProgram (1);
    }
    else if (insideToggle (p, kLinkX))
    {
        pressed = 2;
        toggleParameter ("link");
    }
    else if (insideToggle (p, kSidechainX))
    {
        pressed = 3;
        toggleParameter ("sc");
    }
    else if (kDisplayWindow.contains (p))
    {
        // The display window opens the menu but sets no pressed state, so nothing is drawn pushed
        // in.
        openMenu();
    }

    // Repaints even on a miss; mouseUp clears pressed and repaints again.
    repaint();
}

void PresetBar::mouseUp (const juce::MouseEvent&)
{
    // Whatever was pressed is released on any mouse up, wherever the pointer is.
    pressed = 0;
    repaint();
}

void PresetBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto s = (float) getWidth() / kArtworkWidth;

    // The wheel acts only over the display window, tested in artwork pixels like the clicks.
    if (! kDisplayWindow.contains (e.position / s))
        return;

    // Horizontal and vertical movement are summed, so either wheel axis steps the drum.
    const auto d = wheel.deltaX + wheel.deltaY;

    // Written as a negated greater-than so that a NaN delta also returns here.
    if (! (std::abs (d) > 0.0001f))
        return;

    // One program per wheel event, however far the wheel turned.
    stepProgram (d > 0.0f ? -1 : 1);
}

void PresetBar::toggleParameter (const juce::String& parameterID)
{
    // An unknown parameter ID finds no parameter and does nothing.
    if (auto* param = processor.parameterState.getParameter (parameterID))
    {
        // Wrapping the change in begin and end on processor.gestures gives the host one complete
        // gesture for the click.
        processor.gestures.begin (*param);
        // Flips around 0.5: a value of 0.3 becomes 1 and 0.7 becomes 0.
        const auto v = param->getValue() > 0.5f ? 0.0f : 1.0f;
        param->setValue (v);
        // setValue alone does not tell listeners, so the change is also sent to them; the next
        // tick then reads the new state.
        param->sendValueChangedMessageToListeners (v);
        processor.gestures.end (*param);
    }
}

//==============================================================================
void PresetBar::selectProgram (int index)
{
    // The drum is not moved here; tick sees the new current program on its next frame and rolls
    // toward it.
    processor.setCurrentProgram (index);
    // Tells the host that the program changed so its program display follows.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    repaint();
}

void PresetBar::stepProgram (int delta)
{
    // Wraps in both directions: from program 0 with ten programs, -1 gives 9, and from 9, +1 gives
    // 0.
    selectProgram (juce::negativeAwareModulo (processor.getCurrentProgram() + delta, processor.getNumPrograms()));
}

//==============================================================================
juce::PopupMenu PresetBar::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);

    // Limited to the program table's size so that indexing kPrograms below stays in range even if
    // the processor reports more programs.
    const auto numPrograms = juce::jmin (processor.getNumPrograms(), (int) kPrograms.size());
    const auto current = processor.getCurrentProgram();

    // The map sorts categories by name, so this array keeps the table's order for building the
    // menu.
    juce::StringArray categories;                      // in order of first appearance
    std::map<juce::String, juce::PopupMenu> submenus;  // for lookup only

    for (int i = 0; i < numPrograms; ++i)
    {
        const juce::String category (kPrograms[(size_t) i].category);
        categories.addIfNotAlreadyThere (category);
        // IDs start at 1 because a popup result of 0 means dismissed; the current program gets a
        // tick mark.
        submenus[category].addItem (i + 1, processor.getProgramName (i), true, i == current);
    }

    // An out-of-range current program gives an empty category, which matches no submenu, so none
    // is marked.
    const auto currentCategory = juce::isPositiveAndBelow (current, numPrograms)
                                     ? juce::String (kPrograms[(size_t) current].category)
                                     : juce::String();

    for (const auto& category : categories)
    {
        // The factory category holds only the default program; it stands at the top level.
        if (category == kFactoryCategory)
            menu.addItem (1, "Factory Default", true, current == 0);
        else
            menu.addSubMenu (category, submenus[category], true, std::unique_ptr<juce::Drawable>(),
                             category == currentCategory);
    }

    return menu;
}

juce::Rectangle<int> PresetBar::menuTargetArea() const
{
    const auto s = (float) getWidth() / kArtworkWidth;

    // Each edge of the window is scaled to component pixels and rounded, then turned into screen
    // coordinates for the menu to open against.
    return localAreaToGlobal (juce::Rectangle<int> (juce::roundToInt (kDisplayWindow.getX() * s),
                                                    juce::roundToInt (kDisplayWindow.getY() * s),
                                                    juce::roundToInt (kDisplayWindow.getWidth() * s),
                                                    juce::roundToInt (kDisplayWindow.getHeight() * s)));
}

void PresetBar::openMenu()
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                                   .withTargetScreenArea (menuTargetArea());

    // The callback captures only a SafePointer, so a strip deleted while the menu is open is seen
    // as null.
    createMenu().showMenuAsync (options, [strip = juce::Component::SafePointer<PresetBar> (this)] (int result)
                                         {
                                             menuItemChosen (strip, result);
                                         });
}

void PresetBar::menuItemChosen (juce::Component::SafePointer<PresetBar> strip, int result)
{
    // Covers a dismissal (0), including the escape that closeMenu sends.
    if (result < 1)
        return;

    // The editor, and the strip with it, may have closed while the menu was open.
    if (auto* bar = strip.getComponent())
        bar->selectProgram (result - 1);
}

//==============================================================================
void PresetBar::paint (juce::Graphics& g)
{
    const auto s = (float) getWidth() / kArtworkWidth;

    // Nothing is drawn at zero width or height, which also avoids dividing by zero when taking
    // text and image scales.
    if (! (s > 0.0f) || getHeight() <= 0)
        return;

    const auto stripWidth = kArtworkWidth;
    const auto numPrograms = processor.getNumPrograms();
    const auto dialTypeface = menuLookAndFeel.dialTypeface;

    const auto X = kDisplayWindow.getX();
    const auto Y = kDisplayWindow.getY();
    const auto W = kDisplayWindow.getWidth();
    const auto H = kDisplayWindow.getHeight();
    const auto cx = kDisplayWindow.getCentreX();

    // Everything below is drawn in artwork pixels under one scale transform, apart from the
    // background and the wear image, which are laid out on the component itself.
    auto drawButtonCap = [&g, s] (juce::Point<float> c, float r, bool isPressed, float glow)
    {
        const auto px = c.x;
        const auto py = c.y;

        // The cap is built from back to front: an offset shadow, a rim lit from above, an optional
        // halo, the face, its outline, speckles and a highlight.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        g.fillEllipse (circle ({ px + 2.0f, py + 4.0f }, 2.0f * r + 8.0f));

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffeeeae2), py - r,
                                                          juce::Colour (0xff4e483f), py + r));
        g.fillEllipse (circle (c, 2.0f * r + 7.0f));

        // Glow from 0 to 1 blends the face from dull brass toward warm light.
        auto top = juce::Colour (0xffae9a73).interpolatedWith (juce::Colour (0xfffff0c8), glow);
        auto bottom = juce::Colour (0xff76644a).interpolatedWith (juce::Colour (0xffe9a95a), glow);
        auto dy = 0.0f;

        if (isPressed)
        {
            top = top.darker (0.25f);
            bottom = bottom.darker (0.25f);
            // A pressed cap is darker and its face drops 1.5 pixels; the arrow glyph is shifted by
            // the same amount.
            dy = 1.5f;
        }

        if (glow > 0.01f)
        {
            const juce::Colour haloColour (0xffffb34a);
            const auto a0 = 0.3f * glow;

            // A radial gradient from the centre reaching 3.6r, which is the radius of the 7.2r
            // circle filled below.
            juce::ColourGradient halo (withAlpha (haloColour, a0), c,
                                       haloColour.withAlpha (0.0f), { px + 3.6f * r, py }, true);
            halo.addColour (0.28, withAlpha (haloColour, a0));

            for (auto pos : { 0.40f, 0.55f, 0.72f, 0.88f })
            {
                // The falloff from 0.28 out: at 0.40, t is about 0.17 and alpha is 0.6 of a0; at
                // 0.88, t is about 0.83 and alpha falls to about 0.016 of a0.
                const auto t = (pos - 0.28f) / 0.72f;
                halo.addColour (pos, withAlpha (haloColour, a0 * (1.0f - t) / (1.0f + 14.0f * t * t)));
            }

            g.setGradientFill (halo);
            g.fillEllipse (circle (c, 7.2f * r));
        }

        const auto d = 2.0f * r - 4.0f;
        const auto face = circle ({ px, py + dy }, d);

        g.setGradientFill (juce::ColourGradient (top, px - 0.3f * r, py - 0.6f * r,
                                                 bottom, px + 0.3f * r, py + r, false));
        g.fillEllipse (face);

        g.setColour (juce::Colour (0x594a3712));
        // The inset is capped at half the face diameter so a tiny face is not reduced past zero.
        g.drawEllipse (face.reduced (juce::jmin (0.8f, d * 0.5f)), 2.2f);

        // Speckles: a fixed pattern per button, seeded from its centre in component pixels.
        auto state = (std::uint64_t) (std::int64_t) (7.0f * (px * s) + (py * s));
        auto draw = [&state]
        {
            // A 48-bit linear congruential step; the upper 32 bits of the state, divided by 2 to
            // the 32nd, give a value in [0, 1) that min keeps below 1.
            state = (state * 25214903917ull + 11ull) & ((std::uint64_t (1) << 48) - 1);
            return std::min ((double) (std::uint32_t) (state >> 16) / 4294967296.0, 0.9999999);
        };

        g.setColour (juce::Colour (0x1a5a4418));

        for (int i = 0; i < 18; ++i)
        {
            // About a full turn in radians; with distances up to 0.85r, the speckles stay on the
            // face.
            const auto angle = (float) (draw() * 6.283);
            const auto distance = (float) (draw() * 0.85 * r);
            g.fillEllipse (circle ({ px + distance * std::cos (angle), py + distance * std::sin (angle) }, 0.12f * r));
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isPressed ? 0x1a : 0x52)));
        g.fillEllipse (juce::Rectangle<float> (r, 0.45f * r).withCentre ({ px - 0.15f * r, py - 0.45f * r }));
    };

    auto drawArrowButton = [&, this] (float x, bool pointsLeft, bool isPressed)
    {
        // Arrow caps glow with the bar's power whatever the toggles are set to.
        drawButtonCap ({ x, kRowY }, kArrowCapRadius, isPressed, barPower);

        // For the arrows, h is 15.2: the tip lies h past the centre and the base 0.6h behind it,
        // mirrored by the sign of d.
        const auto h = 0.4f * kArrowCapRadius;
        const auto d = pointsLeft ? -h : h;

        juce::Path arrow;
        arrow.addTriangle (x + d, kRowY, x - 0.6f * d, kRowY - h, x - 0.6f * d, kRowY + h);

        g.setColour (juce::Colour (0xd93a2a10));
        g.fillPath (arrow, juce::AffineTransform::translation (0.0f, isPressed ? 1.5f : 0.0f));
    };

    auto drawToggle = [&, this] (const juce::String& paramID, float x, float y, int id,
                                 const juce::String& line1, const juce::String& line2)
    {
        const auto lit = processor.parameterState.getRawParameterValue (paramID)->load() > 0.5f;

        // An unlit toggle's cap never glows; a lit one glows with the power level.
        drawButtonCap ({ x, y }, kToggleCapRadius, pressed == id, lit ? juce::jmax (barPower, 0.0f) : 0.0f);

        // A lit lamp still glows dimly with the power off.
        const auto level = lit ? 0.45f + 0.55f * barPower : 0.0f;
        const auto lx = x + 104.0f;
        const juce::Point<float> lamp (lx, y);
        const auto bulbRadius = 15.0f;

        g.setColour (juce::Colour (0xff0b0908));
        g.fillEllipse (circle (lamp, 2.0f * bulbRadius + 10.0f));

        if (level > 0.01f)
        {
            const juce::Colour glowColour (0xffffb64a);
            const auto a0 = 0.5f * level;

            // Reaches 4.5 bulb radii, the radius of the 9-radius circle filled below.
            juce::ColourGradient glow (withAlpha (glowColour, a0), lamp,
                                       glowColour.withAlpha (0.0f), { lx + 4.5f * bulbRadius, y }, true);

            for (auto pos : { 0.25f, 0.45f, 0.65f, 0.85f })
            {
                const auto t = (pos - 0.2f) / 0.8f;
                glow.addColour (pos, withAlpha (glowColour, a0 * (1.0f - t) / (1.0f + 12.0f * t * t)));
            }

            g.setGradientFill (glow);
            g.fillEllipse (circle (lamp, 9.0f * bulbRadius));
        }

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a3810).interpolatedWith (juce::Colour (0xffffe7a0), level),
                                                 lx - 0.3f * bulbRadius, y - 0.3f * bulbRadius,
                                                 juce::Colour (0xff2a1606).interpolatedWith (juce::Colour (0xffe08a1c), level),
                                                 lx + bulbRadius, y + bulbRadius, true));
        g.fillEllipse (circle (lamp, 2.0f * bulbRadius));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.fillEllipse (juce::Rectangle<float> (0.7f * bulbRadius, 0.45f * bulbRadius).withCentre ({ lx - 0.3f * bulbRadius, y - 0.4f * bulbRadius }));

        g.setFont (orv::compat::makeFont (dialTypeface, kLabelFontHeight));
        g.setColour (kAged);
        // The two label lines sit just above and just below the row line, 34 pixels right of the
        // lamp.
        g.drawText (line1, juce::Rectangle<float> (lx + 34.0f, y - 41.0f, 300.0f, 40.0f), juce::Justification::centredLeft, false);
        g.drawText (line2, juce::Rectangle<float> (lx + 34.0f, y + 1.0f, 300.0f, 40.0f), juce::Justification::centredLeft, false);
    };

    // 1. Painted background, over the component's own height.
    g.setGradientFill (juce::ColourGradient::vertical (kPaint.brighter (0.08f), 0.0f,
                                                      kPaint.darker (0.35f), (float) getHeight()));
    // The background follows the component's real height, so it is drawn before the scale
    // transform.
    g.fillAll();

    {
        // The saved state restores the unscaled graphics context after the toggles, for the wear
        // overlay.
        juce::Graphics::ScopedSaveState artworkSpace (g);
        g.addTransform (juce::AffineTransform::scale (s));

        // 2. Top edge: a dark seam with a faint highlight under it.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, stripWidth, 2.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
        g.fillRect (juce::Rectangle<float> (0.0f, 3.0f, stripWidth, 2.0f));

        // 3. to 5. Shadow, bezel and inner rim of the recessed window.
        const auto bezel = kDisplayWindow.expanded (9.0f);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        // The bezel's shadow is offset 2 right and 4 down, like the button shadows.
        g.fillRoundedRectangle (bezel.translated (2.0f, 4.0f), 22.0f);

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffe9e4da), bezel.getY(),
                                                          juce::Colour (0xff5d564c), bezel.getBottom()));
        g.fillRoundedRectangle (bezel, 22.0f);

        g.setColour (juce::Colour (0xff2a241d));
        g.fillRoundedRectangle (kDisplayWindow.expanded (3.0f), 16.0f);

        {
            // 6. Everything behind the glass is clipped to the window's rounded shape.
            juce::Graphics::ScopedSaveState windowClip (g);
            juce::Path windowShape;
            windowShape.addRoundedRectangle (kDisplayWindow, 14.0f);
            // The window clip is undone at the end of this block, so the arrows and toggles are
            // not clipped.
            g.reduceClipRegion (windowShape);

            // 7. Backlight, cold paper with the power off, warm light at full power.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffa8956f).interpolatedWith (juce::Colour (0xfffff0c8), barPower), Y,
                                                              juce::Colour (0xff8a7756).interpolatedWith (juce::Colour (0xffffc77a), barPower), Y + H));
            g.fillRect (kDisplayWindow);

            // 8. Scan lines.
            for (auto y = Y; y < Y + H; y += 4.0f)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
                g.fillRect (juce::Rectangle<float> (X, y, W, 1.6f));
                g.setColour (juce::Colour (0x0d6b4a2c));
                g.fillRect (juce::Rectangle<float> (X, y + 2.5f, W, 1.2f));
            }

            // 9. Warm glow rising from the bottom edge.
            if (barPower > 0.01f)
            {
                const juce::Colour glowColour (0xffffb34a);
                // A radial gradient centred on the bottom edge, reaching 0.45 of the window width.
                g.setGradientFill (juce::ColourGradient (withAlpha (glowColour, 0.35f * barPower), cx, Y + H,
                                                         glowColour.withAlpha (0.0f), cx + 0.45f * W, Y + H, true));
                g.fillRect (kDisplayWindow);
            }

            // 10. The program drum: only the names within three places of the drum position.
            const auto drumFont = orv::compat::makeFont (dialTypeface, kDrumFontHeight);
            g.setFont (drumFont);

            // With shownProgram at 5.4 this draws programs 2 to 9, clamped to the real program
            // range.
            const auto first = juce::jmax (0, (int) std::floor (shownProgram) - 3);
            const auto last = juce::jmin (numPrograms - 1, (int) std::ceil (shownProgram) + 3);

            for (int i = first; i <= last; ++i)
            {
                const auto xi = cx + ((float) i - shownProgram) * kProgramSpacing;
                // Names fade with distance from the centre: 1 at the centre, about 0.78 one place
                // away (400 of the half-width of 810) and about 0.04 three places away.
                const auto a = juce::jlimit (0.0f, 1.0f, 1.15f - 0.75f * std::abs (xi - cx) / (W / 2.0f));
                const auto text = processor.getProgramName (i).toUpperCase();
                const auto tw = orv::compat::stringWidth (drumFont, text);

                g.setColour (withAlpha (kInk, a));

                if (tw > kMaxNameWidth)
                {
                    // Long names are squeezed to fit, never cut.
                    juce::Graphics::ScopedSaveState squeeze (g);
                    // Scales only horizontally about the name's centre: a 460-pixel name is
                    // squeezed by 0.8 to exactly kMaxNameWidth.
                    g.addTransform (juce::AffineTransform::scale (kMaxNameWidth / tw, 1.0f, xi, Y + 14.0f));
                    g.drawText (text, juce::Rectangle<float> (xi - tw / 2.0f, Y + 14.0f, tw, kDrumFontHeight),
                                juce::Justification::centred, false);
                }
                else
                {
                    g.drawText (text, juce::Rectangle<float> (xi - kProgramSpacing / 2.0f, Y + 14.0f, kProgramSpacing, kDrumFontHeight),
                                juce::Justification::centred, false);
                }

                g.setColour (withAlpha (kInk, 0.85f * a));
                // A bar under each name, and a dot centred 200 pixels to its right, halfway to the
                // next name.
                g.fillRoundedRectangle (juce::Rectangle<float> (xi - 13.0f, Y + 66.0f, 26.0f, 6.0f), 2.0f);
                g.fillEllipse (juce::Rectangle<float> (xi + 197.5f, Y + 67.0f, 5.0f, 5.0f));
            }

            // 11. Reading line.
            g.setColour (kInk.withAlpha ((juce::uint8) 0xbf));
            g.fillRect (juce::Rectangle<float> (X, Y + 79.0f, W, 2.5f));

            // 12. Centre marker with its highlight.
            g.setColour (juce::Colour (0xd13a1d12));
            g.fillRect (juce::Rectangle<float> (cx - 2.5f, Y + 3.0f, 5.0f, H - 6.0f));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
            g.fillRect (juce::Rectangle<float> (cx - 3.5f, Y + 3.0f, 1.2f, H - 6.0f));

            // 13. Glass sheen over the upper half.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha ((juce::uint8) 0x38), Y,
                                                              juce::Colours::white.withAlpha ((juce::uint8) 0), Y + 0.45f * H));
            g.fillRect (kDisplayWindow);

            // 14. and 15. Shade at both ends, where the drum turns away.
            const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x47);
            const auto clear = juce::Colours::black.withAlpha ((juce::uint8) 0);

            // Each end fades from the shade to clear over 200 pixels inward.
            g.setGradientFill (juce::ColourGradient::horizontal (shade, X, clear, X + 200.0f));
            g.fillRect (kDisplayWindow);
            g.setGradientFill (juce::ColourGradient::horizontal (shade, X + W, clear, X + W - 200.0f));
            g.fillRect (kDisplayWindow);
        } // 16. End of the window clip.

        // 17. Arrow buttons.
        drawArrowButton (kLeftArrowX, true, pressed == -1);
        drawArrowButton (kRightArrowX, false, pressed == 1);

        // 18. Toggles.
        drawToggle ("link", kLinkX, kRowY, 2, "STEREO", "LINK");
        drawToggle ("sc", kSidechainX, kRowY, 3, "SIDE", "CHAIN");
    }

    // 19. Wear overlay over everything, stretched over the whole component. It is decoded once.
    static const juce::Image wear = juce::ImageCache::getFromMemory (BinaryData::bar_wear_png, BinaryData::bar_wear_pngSize);

    if (wear.isValid())
    {
        // Area-averaged once per device size, then copied one to one while the drum rolls.
        const auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto w = juce::jmax (1, juce::roundToInt ((float) getWidth() * ps));
        const auto h = juce::jmax (1, juce::roundToInt ((float) getHeight() * ps));

        // The costly resample is redone only when the device-pixel size changes.
        if (wearCache.getWidth() != w || wearCache.getHeight() != h)
            wearCache = orv::areaAveraged (wear, w, h, (float) w / (float) wear.getWidth(), (float) h / (float) wear.getHeight());

        // The 1/ps scale maps each cached pixel onto one device pixel.
        g.drawImageTransformed (wearCache, juce::AffineTransform::scale (1.0f / ps));
    }
}
