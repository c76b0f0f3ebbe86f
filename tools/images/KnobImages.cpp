// The knob's layers. The mid and top gradient turn with the value, so they are
// drawn round (only their pointer marks where they stand); light and shadow
// stay put in the unturned layers, as light falls from above whatever the
// knob's position.
#include "tools/ImageInventory.h"
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageStyle.h"
#include "tools/images/KnobImageGeometry.h"

namespace
{
    using namespace ImageStyle;

    /** The radii of one knob's parts, from its dot ring inwards. */
    struct KnobShape
    {
        // For the main set (dot 24, pivot 128,128, offset 62,64) the ring centre is (190,192),
        // which is also the turn centre of its 380×384 layers. The ring radius is about 164, so
        // the well ends near 148, the skirt near 143 and the cap, at 72% of the skirt, near 103.
        // Each radius uses the one declared before it, so the member order matters.
        explicit KnobShape (const KnobImageGeometry& geometry)
            : ringCentre (geometry.getRingCentre()),
              turnCentre ((float) geometry.width * 0.5f, (float) geometry.height * 0.5f),
              ringRadius (geometry.getRingRadius()),
              dotCore ((float) geometry.dotSize * 0.2f),
              well (ringRadius - (float) geometry.dotSize * 0.5f - 4.0f),
              skirt (well - 5.0f),
              cap (skirt * 0.72f)
        {
        }

        // The turning layers (skirt and cap) centre on turnCentre, the image's middle; the fixed
        // layers centre on ringCentre.
        juce::Point<float> ringCentre, turnCentre;
        float ringRadius, dotCore, well, skirt, cap;
    };

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    }

    // getPointOnCircumference counts the angle clockwise from straight up on screen.
    juce::Point<float> pointAt (juce::Point<float> centre, float radius, float clockwiseFromTop)
    {
        return centre.getPointOnCircumference (radius, clockwiseFromTop);
    }

    /** The clockwise-from-top angle under which a dot centre lies. */
    float directionOf (juce::Point<float> centre, juce::Point<float> dot)
    {
        // y grows downwards, so a dot straight above gives 0 and one straight to the right a
        // quarter turn; the result lies within −pi..pi.
        return std::atan2 (dot.x - centre.x, centre.y - dot.y);
    }

    // The fixed bottom layer, centred on the ring centre: the well, the skirt's shadow, the dot
    // track and the sockets. enabled only dims the socket highlights.
    void drawBase (juce::Graphics& g, const KnobImageGeometry& geometry, bool enabled)
    {
        const KnobShape shape (geometry);
        const auto c = shape.ringCentre;

        // The well the knob sits in: a soft fall-off into the panel, a dark floor, a lit lower lip.
        juce::ColourGradient falloff (juce::Colours::black.withAlpha (0.35f), c, juce::Colours::transparentBlack,
                                      c.translated (shape.well + 7.0f, 0.0f), true);
        // The extra stop holds the shadow near 30% out to the well's edge; it then fades over the
        // last 7 pixels.
        falloff.addColour (shape.well / (shape.well + 7.0f), juce::Colours::black.withAlpha (0.3f));
        g.setGradientFill (falloff);
        g.fillEllipse (circle (c, shape.well + 7.0f));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0C0C0C), c.translated (0.0f, -shape.well),
                                                 juce::Colour (0xFF181818), c.translated (0.0f, shape.well), false));
        g.fillEllipse (circle (c, shape.well));
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), c.translated (0.0f, -shape.well),
                                                 juce::Colours::white.withAlpha (0.12f), c.translated (0.0f, shape.well), false));
        g.drawEllipse (circle (c, shape.well - 0.5f), 1.0f);

        // The skirt's shadow on the floor of the well.
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.8f), c.translated (0.0f, 4.0f),
                                     juce::Colours::transparentBlack, c.translated (shape.skirt + 6.0f, 4.0f), true);
        // Dense to just short of the skirt's edge, then faded over 6 pixels. The shadow sits 4
        // pixels below the centre, so it shows mostly under the lower rim.
        shadow.addColour ((double) (shape.skirt / (shape.skirt + 6.0f)) - 0.04, juce::Colours::black.withAlpha (0.75f));
        g.setGradientFill (shadow);
        g.fillEllipse (circle (c.translated (0.0f, 4.0f), shape.skirt + 6.0f));

        // The dots' places: a faint track under the ring and a socket for each dot.
        const auto dotCount = geometry.getDrawnDotCount();
        // The ends are measured from where the dots land, not from their rotation angles. The two
        // differ by the direction of the dot image's centre from pivot.
        const auto first = directionOf (c, geometry.getDotCentre (geometry.getDotAngle (0, dotCount)));
        auto last = directionOf (c, geometry.getDotCentre (geometry.getDotAngle (dotCount - 1, dotCount)));

        // atan2 wraps at ±pi, so last can come out below first; adding full turns makes the arc
        // run clockwise from the first dot to the last.
        while (last < first)
            last += juce::MathConstants<float>::twoPi;

        juce::Path track;
        track.addCentredArc (c.x, c.y, shape.ringRadius, shape.ringRadius, 0.0f, first, last, true);
        // Neutral: the sets without a disabled base show it in both states.
        g.setColour (juce::Colour (0xFF1C1C1C));
        // Sets with their own dots get a thin track under the sockets; sets with numDots 0, which
        // have no sockets, get a band 2.2 dot cores wide.
        g.strokePath (track, juce::PathStrokeType (shape.dotCore * (geometry.numDots > 0 ? 0.9f : 2.2f),
                                                   juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        if (geometry.numDots > 0)
        {
            for (int i = 0; i < geometry.numDots; ++i)
            {
                // Each socket is one pixel wider than the lit dot's core and is shaded dark above
                // and light below, like a hole.
                const auto dot = geometry.getDotCentre (geometry.getDotAngle (i, geometry.numDots));
                const auto socket = circle (dot, shape.dotCore + 1.0f);
                g.setColour (recess);
                g.fillEllipse (socket);
                g.setGradientFill (juce::ColourGradient (juce::Colours::black, dot.translated (0.0f, -socket.getHeight() * 0.5f),
                                                         juce::Colours::white.withAlpha (enabled ? 0.16f : 0.08f),
                                                         dot.translated (0.0f, socket.getHeight() * 0.5f), false));
                g.drawEllipse (socket.reduced (0.4f), 0.8f);
            }
        }
    }

    // The turning middle layer, centred on the image so a rotation about its middle leaves it in
    // place.
    void drawSkirt (juce::Graphics& g, const KnobImageGeometry& geometry)
    {
        const KnobShape shape (geometry);
        const auto c = shape.turnCentre;

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2C2C2C), c, juce::Colour (0xFF222222),
                                                 c.translated (shape.skirt, 0.0f), true));
        g.fillEllipse (circle (c, shape.skirt));

        // Fine grip ridges round the rim.
        const auto numRidges = juce::roundToInt (juce::MathConstants<float>::twoPi * shape.skirt / 7.0f);
        // About one ridge per 7 pixels of rim: a skirt of about 143 gives round(2π·143/7) = 128
        // ridges, each max(4, 0.07·143) ≈ 10 pixels long.
        const auto ridgeLength = juce::jmax (4.0f, shape.skirt * 0.07f);

        for (int i = 0; i < numRidges; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) numRidges;
            const juce::Line<float> ridge (pointAt (c, shape.skirt - ridgeLength, angle), pointAt (c, shape.skirt - 1.0f, angle));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawLine (ridge, 1.2f);
            const auto beside = angle + 1.6f / shape.skirt;
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.drawLine ({ pointAt (c, shape.skirt - ridgeLength, beside), pointAt (c, shape.skirt - 1.0f, beside) }, 0.8f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (circle (c, shape.skirt - 0.5f), 1.0f);

        // The pointer's outer part, in line with the cap's.
        const auto width = juce::jmax (2.0f, shape.skirt * 0.022f);
        juce::Path mark;
        // The mark starts 2.5 pixels in from the rim and ends at c.y − cap − 2.5, just outside the
        // cap. This keeps it in line with the cap's pointer above the centre.
        mark.addRoundedRectangle (c.x - width * 0.5f, c.y - shape.skirt + 2.5f, width, shape.skirt - shape.cap - 5.0f, width * 0.5f);
        // Mid grey: this layer has no disabled twin, so the mark must suit both states.
        g.setColour (juce::Colour (0xFF8A8A8A));
        g.fillPath (mark);
    }

    // A fixed layer: the band between cap and skirt is lit at the top, clear at mid-height and
    // shaded at the bottom.
    void drawSkirtLight (juce::Graphics& g, const KnobImageGeometry& geometry)
    {
        const KnobShape shape (geometry);
        const auto c = shape.ringCentre;

        juce::Path ring;
        ring.addEllipse (circle (c, shape.skirt - 1.0f));
        // With even-odd filling the inner circle cuts a hole, so only the band from cap to skirt −
        // 1 is painted.
        ring.setUsingNonZeroWinding (false);
        ring.addEllipse (circle (c, shape.cap));

        juce::ColourGradient light (juce::Colours::white.withAlpha (0.11f), c.translated (0.0f, -shape.skirt),
                                    juce::Colours::black.withAlpha (0.22f), c.translated (0.0f, shape.skirt), false);
        light.addColour (0.5, juce::Colours::transparentWhite);
        g.setGradientFill (light);
        g.fillPath (ring);

        // The rim fades out a fifth of the skirt below the centre, so it shows only round the top.
        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.28f), c.translated (0.0f, -shape.skirt),
                                  juce::Colours::transparentWhite, c.translated (0.0f, shape.skirt * 0.2f), false);
        g.setGradientFill (rim);
        g.drawEllipse (circle (c, shape.skirt - 1.5f), 1.0f);
    }

    void drawCapShadow (juce::Graphics& g, const KnobImageGeometry& geometry)
    {
        const KnobShape shape (geometry);
        // The shadow is moved down by 6% of the cap and reaches 14% past it. The stop at 0.86,
        // just inside the cap's edge (1/1.14 ≈ 0.88), keeps it dense up to there.
        const auto c = shape.ringCentre.translated (0.0f, shape.cap * 0.06f);
        const auto outer = shape.cap * 1.14f;

        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.7f), c, juce::Colours::transparentBlack,
                                     c.translated (outer, 0.0f), true);
        shadow.addColour (0.86, juce::Colours::black.withAlpha (0.6f));
        g.setGradientFill (shadow);
        g.fillEllipse (circle (c, outer));
    }

    // The turning top layer. When enabled it uses brighter body tones and a white pointer; when
    // disabled, darker tones and a grey pointer.
    void drawCap (juce::Graphics& g, const KnobImageGeometry& geometry, bool enabled)
    {
        const KnobShape shape (geometry);
        const auto c = shape.turnCentre;
        const auto disc = circle (c, shape.cap);

        juce::ColourGradient body (enabled ? juce::Colour (0xFF3C3C3C) : juce::Colour (0xFF2D2D2D), c,
                                   enabled ? juce::Colour (0xFF2B2B2B) : juce::Colour (0xFF252525), c.translated (shape.cap, 0.0f), true);
        body.addColour (0.8, enabled ? juce::Colour (0xFF323232) : juce::Colour (0xFF292929));
        g.setGradientFill (body);
        g.fillEllipse (disc);

        // Turned rings, as on a machined face; round, so the turn leaves them be.
        juce::Random random (0x7a4c1);

        // The fixed seed gives the same faint light and dark rings, one every 1.25 pixels, each
        // time the image is drawn.
        for (auto r = 2.0f; r < shape.cap - 1.0f; r += 1.25f)
        {
            const auto light = random.nextBool();
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (random.nextFloat() * (enabled ? 0.05f : 0.03f)));
            g.drawEllipse (circle (c, r), 0.7f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (circle (c, shape.cap - 0.5f), 1.0f);

        // The pointer.
        const auto width = juce::jmax (2.5f, shape.cap * 0.055f);
        juce::Path mark;
        // The pointer starts 90% of the cap's radius above the centre and is 42% long, so it ends
        // 48% above.
        mark.addRoundedRectangle (c.x - width * 0.5f, c.y - shape.cap * 0.9f, width, shape.cap * 0.42f, width * 0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A half-black copy one pixel lower, drawn first, gives the bright mark a drop shadow.
        g.fillPath (mark, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (enabled ? textBright : juce::Colour (0xFF5E5E5E));
        g.fillPath (mark);
    }

    // Fixed light over the cap: a sheen that is clear from 55% of the way down, and a bright rim
    // that fades out by the centre, so only its upper half shows.
    void drawCapLight (juce::Graphics& g, const KnobImageGeometry& geometry)
    {
        const KnobShape shape (geometry);
        const auto c = shape.ringCentre;
        const auto disc = circle (c, shape.cap - 1.0f);

        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.13f), c.translated (0.0f, -shape.cap),
                                    juce::Colours::black.withAlpha (0.14f), c.translated (0.0f, shape.cap), false);
        sheen.addColour (0.55, juce::Colours::transparentWhite);
        g.setGradientFill (sheen);
        g.fillEllipse (disc);

        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.35f), c.translated (0.0f, -shape.cap),
                                  juce::Colours::transparentWhite, c.translated (0.0f, 0.0f), false);
        g.setGradientFill (rim);
        g.drawEllipse (circle (c, shape.cap - 1.5f), 1.2f);
    }

    void addKnobSet (PainterTable& table, const KnobImageGeometry& geometry, bool hasDisabledBase)
    {
        const std::string prefix (geometry.prefix);
        // The lambdas hold a pointer into the static table of getKnobImageGeometries, so the set
        // they draw stays in place for the rest of the run.
        const auto* set = &geometry;

        // These painters draw at the layers' natural size and ignore the width and height they are
        // given; only the dot uses them.
        table[prefix + "base.png"] = [set] (juce::Graphics& g, int, int) { drawBase (g, *set, true); };

        // Only sets the inventory marks as having a disabled base get that image; the others show
        // the enabled base in both states.
        if (hasDisabledBase)
            table[prefix + "base disabled.png"] = [set] (juce::Graphics& g, int, int) { drawBase (g, *set, false); };

        table[prefix + "mid gradient.png"] = [set] (juce::Graphics& g, int, int) { drawSkirt (g, *set); };
        table[prefix + "top light detail.png"] = [set] (juce::Graphics& g, int, int) { drawSkirtLight (g, *set); };
        table[prefix + "top shadow.png"] = [set] (juce::Graphics& g, int, int) { drawCapShadow (g, *set); };
        table[prefix + "top gradient.png"] = [set] (juce::Graphics& g, int, int) { drawCap (g, *set, true); };
        table[prefix + "top gradient disabled.png"] = [set] (juce::Graphics& g, int, int) { drawCap (g, *set, false); };
        table[prefix + "top light.png"] = [set] (juce::Graphics& g, int, int) { drawCapLight (g, *set); };
        table[prefix + "dot on.png"] = [set] (juce::Graphics& g, int width, int height)
        {
            const KnobShape shape (*set);
            // The glow fills half the image's width, and the core comes from the set's dot size:
            // 4.8 pixels for a 24-pixel dot.
            drawLitDot (g, { (float) width * 0.5f, (float) height * 0.5f }, shape.dotCore, (float) width * 0.5f, accent);
        };
    }
}

void addKnobPainters (PainterTable& table)
{
    // Painters are added only for geometries whose prefix matches a knob set in the inventory, and
    // that set decides whether a disabled base is drawn.
    for (const auto& geometry : getKnobImageGeometries())
        for (const auto& set : getKnobImageSets())
            if (set.prefix == geometry.prefix)
                addKnobSet (table, geometry, set.hasDisabledBase);

    // The check box's unticked state: an empty socket in a ring, the size of the lit dot that ticks it.
    table["./Resources/mainKnob/main knob dot off.png"] = [] (juce::Graphics& g, int width, int height)
    {
        // Sized from the first geometry, the main set: the socket radius is 4.8 + 1 = 5.8 pixels,
        // and the ring runs 4.5 pixels in from the image's edge.
        const KnobShape shape (getKnobImageGeometries().front());
        const juce::Point<float> centre ((float) width * 0.5f, (float) height * 0.5f);
        g.setColour (recess);
        g.fillEllipse (circle (centre, shape.dotCore + 1.0f));
        g.setColour (textDim);
        g.drawEllipse (circle (centre, (float) width * 0.5f - 4.5f), 1.3f);
    };
}
