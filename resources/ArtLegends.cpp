// The panel's screen-printed legends: dial scales, switch positions, headings and the maker's
// block, printed in cream ink.

#include "ArtPanelParts.h"

namespace art::panel
{

// Draws a radial stroke along one angle, from the point polar gives at radius r0 to the point at
// r1. The dials use it with r0 = 174 and r1 = 200 for major ticks or 188 to 190 for minor ticks.
void tick (juce::Graphics& g, juce::Point<float> centre, float angle, float r0, float r1, float width)
{
    g.drawLine ({ polar (centre, r0, angle), polar (centre, r1, angle) }, width);
}

void text (juce::Graphics& g, const juce::String& s, juce::Point<float> centre, float height, float tracking)
{
    drawCentredText (g, s, centre, height, tracking);
}

// Negative values are built as the minus string followed by the magnitude, so -16 becomes minus +
// "16"; zero and positive values use the plain number.
juce::String figure (int value)
{
    const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    return value < 0 ? minus + juce::String (-value) : juce::String (value);
}


// Lays the text out at x = 0 and measures its bounds, then shifts it so its right edge
// (rightAligned) or left edge lands on x. For example, bounds from 3 to 103 with x = 500 and right
// alignment give a shift of 397, which puts the right edge at 500.
void textAligned (juce::Graphics& g, const juce::String& s, float x, float y, float height, bool rightAligned, float tracking)
{
    auto path = textPath (s, { 0.0f, y }, height, tracking);
    const auto b = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (rightAligned ? x - b.getRight() : x - b.getX(), 0.0f));
    g.fillPath (path);
}

// The bar is half the cap height long and 0.085 of it thick: at height 42 that is 21 by 3.57 px,
// centred on the point.
juce::Path signPath (bool plus, juce::Point<float> centre, float height)
{
    // Both signs share one bar, so a minus reads as strongly as a plus.
    const auto length = height * 0.5f, stroke = height * 0.085f;
    juce::Path path;
    path.addRectangle (juce::Rectangle<float> (length, stroke).withCentre (centre));

    if (plus)
        path.addRectangle (juce::Rectangle<float> (stroke, length).withCentre (centre));

    return path;
}

namespace
{
    // Capitals of the legends come out 7 px tall or more at the window's opening size.
    constexpr float kLegendHeight = 42.0f;
    // Figure centres sit 36 px beyond the ends of the major ticks, which stop at radius 200.
    constexpr float kFigureRadius = 236.0f;

    void drawAllLegends (juce::Graphics& g)
    {
        using namespace layout;

        // Input gain dials: a tick at every step, figures in dB at every other.
        for (int knob = 0; knob < 2; ++knob)
        {
            // Knobs 0 and 1 are the two input gain dials; each gets the same scale around its own
            // centre.
            const auto centre = toJuce (kKnobs[(size_t) knob].centre());

            // Steps 0 to 20 give 21 ticks, and the 11 even steps are majors. A major's figure is
            // step - 20, so step 4 reads -16 and step 20 reads 0.
            for (int step = 0; step <= 20; ++step)
            {
                const auto a = inputDetent (step);
                const bool major = step % 2 == 0;
                tick (g, centre, a, 174.0f, major ? 200.0f : 190.0f, major ? 5.0f : 3.5f);

                if (major)
                    text (g, figure (step - 20), polar (centre, kFigureRadius, a), kLegendHeight);
            }

            text (g, "INPUT GAIN", centre + juce::Point<float> (0.0f, 252.0f), kLegendHeight, 2.5f);
            text (g, "dB", centre + juce::Point<float> (0.0f, 202.0f), 32.0f, 1.0f);
        }

        // Threshold dials: 0 to 10 with half steps.
        for (int knob = 2; knob < 4; ++knob)
        {
            const auto centre = toJuce (kKnobs[(size_t) knob].centre());

            for (int i = 0; i <= 20; ++i)
            {
                // The angle is spread evenly between kThresholdStart and kThresholdEnd. i = 10
                // lands halfway and is labelled 10 / 2 = 5.
                const auto a = kThresholdStart + (kThresholdEnd - kThresholdStart) * (float) i / 20.0f;
                const bool major = i % 2 == 0;
                tick (g, centre, a, 174.0f, major ? 200.0f : 188.0f, major ? 5.0f : 3.5f);

                if (major)
                    text (g, juce::String (i / 2), polar (centre, kFigureRadius, a), kLegendHeight);
            }

            text (g, "THRESHOLD", centre + juce::Point<float> (0.0f, 252.0f), kLegendHeight, 2.5f);
        }

        // Draws a tick at each of the count detent angles, 2 to 16 px beyond the pointer's reach.
        // labels may be null, which gives ticks only; otherwise it must hold count entries, and
        // each entry is placed at labelRadius on its detent's angle.
        auto switchLegend = [&g] (const SwitchGeometry& s, const float* detents, int count, const char* const* labels,
                                  float labelRadius, float height)
        {
            const auto centre = toJuce (s.centre());
            const auto reach = s.pointerReach();

            for (int i = 0; i < count; ++i)
            {
                tick (g, centre, detents[i], reach + 2.0f, reach + 16.0f, 4.5f);

                if (labels != nullptr)
                    text (g, labels[i], polar (centre, labelRadius, detents[i]), height, 1.0f);
            }
        };

        const char* const metering[] { "IN", "ZERO", "OUT" };
        const char* const timeConstants[] { "1", "2", "3", "4", "5", "6" };
        const char* const power[] { "OFF", "ON" };

        for (int m = 0; m < 2; ++m)
        {
            const auto& s = kSwitches[(size_t) m];
            switchLegend (s, kMeteringDetents.data(), 3, metering, s.pointerReach() + 56.0f, kLegendHeight);
            text (g, "METER", { s.centre().x, s.centre().y + s.bodyRadius() + 58.0f }, kLegendHeight, 3.0f);
        }

        for (int t = 2; t < 4; ++t)
        {
            const auto& s = kSwitches[(size_t) t];
            // The time-constant switches use the six angles from tc1_labels as their detents,
            // labelled 1 to 6.
            switchLegend (s, tc1_labels.data(), 6, timeConstants, s.pointerReach() + 44.0f, kLegendHeight);
            text (g, "TIME CONSTANT", { s.centre().x, s.centre().y + s.bodyRadius() + 60.0f }, kLegendHeight, 2.0f);
        }

        {
            const auto& s = kSwitches[4];
            // The AGC switch gets ticks only; labelRadius and height go unused because labels is
            // null. Its two position names are placed beside each other above the switch instead.
            switchLegend (s, kAgcDetents.data(), 2, nullptr, 0.0f, 0.0f);
            const auto y = s.centre().y - s.pointerReach() - 44.0f;
            // One label ends 14 px left of the switch centre and the other starts 14 px right of
            // it, leaving a 28 px gap over the centre line.
            textAligned (g, "LEFT-RIGHT", s.centre().x - 14.0f, y, kLegendHeight, true, 1.0f);
            textAligned (g, "LAT-VERT", s.centre().x + 14.0f, y, kLegendHeight, false, 1.0f);
            text (g, "AGC", { s.centre().x, s.centre().y + s.bodyRadius() + 56.0f }, kLegendHeight, 3.5f);
        }

        {
            const auto& s = kSwitches[5];
            switchLegend (s, kPowerDetents.data(), 2, power, s.pointerReach() + 50.0f, kLegendHeight);
            text (g, "POWER", { s.centre().x, s.centre().y - s.pointerReach() - 112.0f }, kLegendHeight, 4.0f);
        }

        // Front trims: what they set, with the direction of increase.
        for (int t = 0; t < 4; ++t)
        {
            const auto& trim = kTrims[(size_t) t];
            // Even-numbered trims are labelled ZERO and odd ones BALANCE. Each trim gets a minus
            // 96 px to its left and a plus 96 px to its right.
            text (g, t % 2 == 0 ? "ZERO" : "BALANCE", { trim.x, trim.y - 106.0f }, kLegendHeight, 2.5f);
            g.fillPath (signPath (false, { trim.x - 96.0f, trim.y }, kLegendHeight));
            g.fillPath (signPath (true, { trim.x + 96.0f, trim.y }, kLegendHeight));
        }

        // Channel headings over each row.
        const char* const channels[] { "LEFT-LAT", "RIGHT-VERT" };

        // Both rules span the row's metering, input and threshold columns, the heading in their
        // middle; they stop before the time-constant column, where the lower one would cross the
        // AGC legend.
        const auto ruleLeft = kSwitches[0].centre().x - 212.0f;
        const auto ruleRight = kKnobs[2].centre().x + 311.0f;

        for (int row = 0; row < 2; ++row)
        {
            // The first heading sits at y 205 and the second at y 957, one over each channel row.
            const auto y = row == 0 ? 205.0f : 957.0f;
            auto label = textPath (channels[row], { (ruleLeft + ruleRight) * 0.5f, y }, kLegendHeight, 6.0f);
            const auto b = label.getBounds();
            g.fillPath (label);
            // The left rule runs from ruleLeft to 30 px short of the heading's left edge. The
            // right rule runs from 30 px past the heading's right edge to ruleRight, so the gaps
            // follow the heading's measured width.
            g.fillRect (juce::Rectangle<float> (ruleLeft, y - 2.0f, b.getX() - 30.0f - ruleLeft, 4.0f));
            g.fillRect (juce::Rectangle<float> (b.getRight() + 30.0f, y - 2.0f, ruleRight - b.getRight() - 30.0f, 4.0f));
        }

        // Maker's block at the lower left.
        text (g, "ORVANE", { 480.0f, 1150.0f }, 84.0f, 12.0f);
        // Every line of the block is centred on x = 480, and the divider at 300 to 660 is centred
        // on that same x.
        text (g, "9170", { 480.0f, 1250.0f }, 64.0f, 10.0f);
        g.fillRect (juce::Rectangle<float> (300.0f, 1312.0f, 360.0f, 3.0f));
        text (g, "VARIABLE-MU", { 480.0f, 1366.0f }, 38.0f, 4.0f);
        text (g, "TUBE LIMITER", { 480.0f, 1420.0f }, 38.0f, 4.0f);
        text (g, "QUELLMOOR", { 480.0f, 1502.0f }, 36.0f, 7.0f);
    }
}

//==========================================================================
// Screen-printed legends: cream ink, slightly uneven.
void printLegends (Canvas& c)
{
    // Every legend is rasterised once into a single coverage mask over the canvas area. The whole
    // print is then coloured pixel by pixel through that mask.
    const auto mask = drawMask (c.area(), drawAllLegends);
    const auto ink = Rgba::opaque (kLegendInk.getFloatRed(), kLegendInk.getFloatGreen(), kLegendInk.getFloatBlue());

    paintMask (c, mask, [&] (int gx, int gy)
    {
        // Lighting falls 8% from left to right and 10% from top to bottom. It is 1.02 at the
        // artwork's top-left corner and 0.84 at the bottom-right.
        const auto lightK = 1.02f - 0.08f * (float) gx / (float) layout::kArtworkWidth - 0.1f * (float) gy / (float) layout::kArtworkHeight;
        // A per-pixel hash and a low-frequency fbm term vary the ink density so the print looks
        // uneven. Alpha 0.94 lets a trace of the panel show through the ink.
        const auto k = (0.86f + 0.12f * hash01 (gx, gy, 21u) + 0.06f * (fbm ((float) gx * 0.3f, (float) gy * 0.3f, 22u, 2) - 0.5f)) * lightK;
        return Rgba { ink.r * k, ink.g * k, ink.b * k, 0.94f };
    });
}

} // namespace art::panel
