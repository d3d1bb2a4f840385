#include "EditorTestSupport.h"

#include <cmath>

using namespace orvtest;

namespace
{
    const juce::Colour kWhite { 0xffffffff };
    const juce::Colour kLamp { 0xffff0000 };
    const juce::Colour kFace { 0xff00ff00 };
    const juce::Colour kChassis { 0xff0000ff };

    // Plain known art, so that what a pixel shows depends only on the layer order, the
    // positions and the opacities, not on the photographs.
    void installTestArt (OrvPanel& panel)
    {
        auto sized = [] (juce::Image::PixelFormat format, layout::Rect r, juce::Colour colour)
        {
            return solid (format, (int) r.w, (int) r.h, colour);
        };

        panel.panelImage = solid (juce::Image::RGB, layout::kArtworkWidth, layout::kArtworkHeight, kWhite);
        panel.panelCache = {};
        panel.chassisLit = sized (juce::Image::RGB, layout::kChassisLit, kChassis);
        panel.chassisCache = {};
        panel.lampOn = sized (juce::Image::ARGB, layout::kLamp, kLamp);
        panel.faceLit = { sized (juce::Image::ARGB, layout::kFaceLit[0], kFace), sized (juce::Image::ARGB, layout::kFaceLit[1], kFace) };
        panel.glass = {};
        panel.bloom = {};
        panel.frontFrames.clear();
        panel.meterFrames.clear();
        panel.brassFrames.clear();

        for (auto& part : panel.parts)
        {
            part.image = {};
            part.shadow = {};
            part.staticImage = {};
            part.cachedScale = -1.0f;
        }
    }

    juce::Image render (OrvPanel& panel)
    {
        return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    }

    // An artwork point's pixel at 100 % (0.4 component pixels per artwork pixel).
    juce::Colour at (const juce::Image& image, float artX, float artY)
    {
        return pixel (image, (int) (artX * 0.4f), (int) (artY * 0.4f));
    }

    bool dark (juce::Colour c)
    {
        return c.getRed() < 0x60 && c.getGreen() < 0x60 && c.getBlue() < 0x60;
    }

    Part& partOf (OrvPanel& panel, const char* id)
    {
        for (auto& p : panel.parts)
            if (p.parameter->getParameterID() == id)
                return p;

        return panel.parts.front();
    }
}

//==============================================================================
TEST (PanelDrawing, PowerLightsTheLampFacesAndChassis)
{
    OrvProcessor processor;
    OrvPanel on (processor);
    on.setBounds (0, 0, 1518, 1036);
    installTestArt (on);
    const auto lit = render (on);

    // Lamp (its corner clear of the power switch), upper and lower faces above the needle
    // windows, the chassis strip, and a spot that no light reaches.
    EXPECT_TRUE (near (at (lit, 340.0f, 700.0f), kLamp));
    EXPECT_TRUE (near (at (lit, 760.0f, 270.0f), kFace));
    EXPECT_TRUE (near (at (lit, 760.0f, 1020.0f), kFace));
    EXPECT_TRUE (near (at (lit, 2000.0f, 1700.0f), kChassis));
    EXPECT_TRUE (near (at (lit, 3400.0f, 2500.0f), kChassis));
    EXPECT_TRUE (near (at (lit, 3600.0f, 1000.0f), kWhite));

    setReal (processor, "power", 0.0f);
    OrvPanel off (processor);
    off.setBounds (0, 0, 1518, 1036);
    installTestArt (off);
    const auto dim = render (off);

    const std::pair<float, float> spots[] = { { 340.0f, 700.0f }, { 760.0f, 270.0f }, { 760.0f, 1020.0f }, { 2000.0f, 1700.0f } };

    for (auto [x, y] : spots)
        EXPECT_TRUE (near (at (dim, x, y), kWhite)) << x << ", " << y;
}

TEST (PanelDrawing, LightsFadeWithThePowerLevelAndTheGlow)
{
    OrvProcessor processor;
    OrvPanel panel (processor);
    panel.setBounds (0, 0, 1518, 1036);
    installTestArt (panel);

    panel.powerLevel = 0.5f;
    panel.glow = 0.25f;
    panel.flicker = 1.0f;
    const auto image = render (panel);

    EXPECT_TRUE (near (at (image, 760.0f, 270.0f), kWhite.interpolatedWith (kFace, 0.5f), 4));
    EXPECT_TRUE (near (at (image, 340.0f, 700.0f), kWhite.interpolatedWith (kLamp, 0.5f), 4));
    EXPECT_TRUE (near (at (image, 2000.0f, 1700.0f), kWhite.interpolatedWith (kChassis, 0.25f), 4));

    // At or below 0.002 a light is not drawn at all; the lamp never goes above full.
    panel.powerLevel = 0.002f;
    panel.glow = 0.002f;
    const auto faint = render (panel);
    EXPECT_TRUE (near (pixel (faint, 136, 280), kWhite, 0));
    EXPECT_TRUE (near (pixel (faint, 800, 680), kWhite, 0));

    panel.powerLevel = 1.0f;
    panel.flicker = 1.5f;
    EXPECT_TRUE (near (at (render (panel), 340.0f, 700.0f), kLamp));
}

TEST (PanelDrawing, NeedleCrossesTheExpectedPixelsAndIsCutAtTheWindow)
{
    OrvProcessor processor;
    setReal (processor, "power", 0.0f);
    OrvPanel panel (processor);
    panel.setBounds (0, 0, 1518, 1036);
    installTestArt (panel);

    auto onNeedle = [] (size_t meter, float angle, float radius)
    {
        const auto theta = angle * juce::MathConstants<float>::pi / 180.0f;
        const auto pivot = layout::kMeterPivot[meter];
        return juce::Point<float> (pivot.x + radius * std::cos (theta), pivot.y + radius * std::sin (theta));
    };

    struct Case { float angle; float radius; bool drawn; };
    const Case cases[] = {
        { -90.0f, 240.0f, true },    // straight up, mid-length
        { -90.0f, 120.0f, false },   // the needle starts short of its pivot
        { -45.0f, 250.0f, true },
        { -30.0f, 250.0f, true },
        { -30.0f, 290.0f, false },   // past the window's right edge
        { -30.0f, 200.0f, false },   // below the window
        { -20.0f, 250.0f, false },   // entirely outside
    };

    for (size_t meter = 0; meter < 2; ++meter)
    {
        for (const auto& c : cases)
        {
            panel.needleAngle = { layout::kNeedleRest, layout::kNeedleRest };
            panel.needleAngle[meter] = c.angle;
            const auto image = render (panel);
            const auto p = onNeedle (meter, c.angle, c.radius);

            EXPECT_EQ (dark (at (image, p.x, p.y)), c.drawn) << "meter " << meter << " angle " << c.angle << " r " << c.radius;
        }
    }

    // The mechanical zero turns the drawn needle.
    panel.needleAngle = { -93.0f, layout::kNeedleRest };
    panel.drawnZero = { 3.0f, 0.0f };
    const auto p = onNeedle (0, -90.0f, 240.0f);
    EXPECT_TRUE (dark (at (render (panel), p.x, p.y)));
}

TEST (PanelDrawing, TrimsCrossfadeTheirNeighbouringFrames)
{
    OrvProcessor processor;
    OrvPanel panel (processor);
    panel.setBounds (0, 0, 1518, 1036);
    installTestArt (panel);

    // Frame j of the meter screws: a plain square of its own colour.
    auto colourOf = [] (int j) { return juce::Colour ((juce::uint8) (j * 7), (juce::uint8) (255 - j * 7), (juce::uint8) 128); };

    for (int j = 0; j < 36; ++j)
        panel.meterFrames.push_back (solid (juce::Image::ARGB, 145, 145, colourOf (j)));

    auto& screw = partOf (panel, "vuzL");   // phase 40, centre (990, 715)

    struct Case { float angle; int frame; int next; float mix; };
    const Case cases[] = {
        { 0.0f, 8, 9, 0.0f },          // a' = 40: exactly frame 8, drawn alone
        { -50.0f, 34, 35, 0.0f },      // a = -10 is drawn as 170
        { 2.5f, 8, 9, 0.5f },          // halfway to the next frame
        { 137.5f, 35, 0, 0.5f },       // the last step fades into frame 0
        { -220.0f, 0, 1, 0.0f },       // a = -180 wraps to 0
    };

    for (const auto& c : cases)
    {
        screw.angle = c.angle;
        const auto centre = pixel (render (panel), 396, 286);
        const auto expected = colourOf (c.frame).interpolatedWith (colourOf (c.next), c.mix);
        EXPECT_TRUE (near (centre, expected, 4)) << "angle " << c.angle << ": " << centre.toDisplayString (false)
                                                 << " vs " << expected.toDisplayString (false);
    }
}

TEST (PanelDrawing, TooltipShowsNameAndValueAndStaysInside)
{
    OrvProcessor processor;

    struct Case { int width; const char* id; };
    const Case cases[] = { { 1518, "thL" }, { 300, "tcL" }, { 100, "tcL" }, { 759, "power" } };

    for (const auto& c : cases)
    {
        OrvPanel panel (processor);
        panel.setBounds (0, 0, c.width, juce::roundToInt ((float) c.width * (float) layout::kArtworkHeight / (float) layout::kArtworkWidth));
        installTestArt (panel);

        auto& part = partOf (panel, c.id);
        const auto k = panel.artworkScale();
        const auto centre = juce::Point<float> (part.centreX, part.centreY) * k;
        panel.mouseDown (mouseEvent (panel, centre));
        const auto image = render (panel);
        panel.mouseUp (mouseEvent (panel, centre));

        const auto area = panel.tooltipArea;
        const auto bounds = panel.getLocalBounds().toFloat();
        EXPECT_FALSE (area.isEmpty()) << c.width;
        EXPECT_TRUE (bounds.contains (area)) << c.width << ": " << area.toString();

        // The box is drawn 4 px inside the area, dark on the white test panel.
        const auto box = area.reduced (4.0f);
        EXPECT_TRUE (dark (pixel (image, (int) box.getCentreX(), (int) box.getY() + 2))) << c.width;

        const auto fontHeight = juce::jmax (15.0f * k / 0.32f, 11.0f);
        EXPECT_NEAR (box.getHeight(), juce::jmin (fontHeight + 10.0f, bounds.getHeight() - 8.0f), 0.01f);

        if (c.width == 1518)
        {
            // Centred above the part, 6 px above its hit circle.
            EXPECT_NEAR (box.getCentreX(), centre.x, 0.01f);
            EXPECT_NEAR (box.getBottom(), centre.y - part.hitRadius * k - 6.0f, 0.01f);
        }
        else if (c.width == 300)
        {
            // Pushed in from the top and right edges.
            EXPECT_FLOAT_EQ (box.getY(), 4.0f);
            EXPECT_FLOAT_EQ (box.getRight(), 296.0f);
        }
        else if (c.width == 100)
        {
            EXPECT_FLOAT_EQ (box.getWidth(), 92.0f);   // cut to the faceplate less 8 px
        }
    }
}

TEST (PanelDrawing, KnobCachesFollowTheDeviceScale)
{
    OrvProcessor processor;
    OrvPanel panel (processor);
    panel.setBounds (0, 0, 1518, 1036);

    for (auto& part : panel.parts)
        if (part.kind == PartKind::Knob)
        {
            part.image = solid (juce::Image::ARGB, 728, 728, juce::Colours::orange);
            part.staticImage = solid (juce::Image::ARGB, 728, 728, juce::Colours::orange);
        }

    render (panel);
    auto& knob = panel.parts[0];
    EXPECT_NEAR (knob.cachedScale, 0.2f, 1.0e-6f);   // 0.4 device px per artwork px, 2 source px per artwork px
    EXPECT_EQ (knob.scaledImage.getWidth(), 146);    // 728 x 0.2, rounded
    EXPECT_EQ (knob.scaledStatic.getWidth(), 146);

    // One pixel wider moves the scale by 1/7590: the caches are made again.
    panel.setBounds (0, 0, 1519, 1036);
    const auto before = knob.scaledImage;
    render (panel);
    EXPECT_NEAR (knob.cachedScale, 1519.0f / (float) layout::kArtworkWidth / 2.0f, 1.0e-6f);
    EXPECT_FALSE (knob.scaledImage == before);

    // The knob covers 364 artwork px, centred on its centre: orange there, not beyond.
    const auto image = render (panel);
    const auto k = panel.artworkScale();
    EXPECT_TRUE (near (pixel (image, (int) (knob.centreX * k), (int) (knob.centreY * k)), juce::Colours::orange));
}

TEST (PanelDrawing, CachesAreBuiltAtTheDeviceSize)
{
    OrvProcessor processor;
    OrvPanel panel (processor);
    panel.setBounds (0, 0, 759, 518);
    render (panel);
    EXPECT_EQ (panel.panelCache.getWidth(), 759);
    EXPECT_EQ (panel.panelCache.getHeight(), 518);
    EXPECT_EQ (panel.chassisCache.getWidth(), juce::roundToInt (759.0f / (float) layout::kArtworkWidth * layout::kChassisLit.w));

    // A snapshot at twice the scale renders at twice the pixels.
    panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (panel.panelCache.getWidth(), 1518);

    panel.setBounds (0, 0, 760, 519);
    EXPECT_FALSE (panel.panelCache.isValid());   // a resize drops the background
}

TEST (PanelDrawing, APartOnTheMoveLooksAsItDoesAtRest)
{
    // A part at rest comes from its drawn image; one on its way to another angle is drawn
    // straight from its sources. At the same angle both look the same, at any device scale.
    struct Case { const char* id; float restValue; float otherValue; };
    const Case cases[] = { { "thL", 5.0f, 2.0f }, { "metL", 2.0f, 0.0f }, { "balL", 0.5f, -0.5f }, { "bplus", -0.3f, 0.6f } };

    for (const auto& c : cases)
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            OrvProcessor resting;
            setReal (resting, c.id, c.restValue);
            OrvPanel still (resting);
            still.setBounds (0, 0, 1518, 1036);
            const auto angle = partOf (still, c.id).angle;

            OrvProcessor turning;
            setReal (turning, c.id, c.otherValue);
            OrvPanel moving (turning);
            moving.setBounds (0, 0, 1518, 1036);
            auto& part = partOf (moving, c.id);
            part.angle = angle;
            ASSERT_NE (part.targetAngle(), angle);

            const auto box = (part.box() * moving.artworkScale()).getSmallestIntegerContainer();
            const auto a = still.createComponentSnapshot (box, true, scale);
            const auto b = moving.createComponentSnapshot (box, true, scale);
            int worst = 0;

            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                {
                    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                    worst = juce::jmax (worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                        std::abs (p.getBlue() - q.getBlue()));
                }

            EXPECT_LE (worst, 3) << c.id << " at scale " << scale;
        }
    }
}
