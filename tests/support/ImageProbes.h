#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <functional>

/** Helpers for looking at drawn pixels. */
namespace ImageProbes
{
    /** Draws into a fresh, fully transparent ARGB image. */
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    /** The component as it paints itself, without a display. */
    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f)
                        .convertedToFormat (juce::Image::ARGB);
    }

    /** True when no pixel of the area is drawn at all. */
    inline bool isBlank (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    inline bool isBlank (const juce::Image& image)   { return isBlank (image, image.getBounds()); }

    /** The pixel of the area that differs most from the given colour, e.g. the
        strongest stroke of a text drawn over a plain background. */
    inline juce::Colour strongestDifference (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        juce::Colour best = background;
        int bestDistance = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const int distance = std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                                   + std::abs (p.getBlue() - background.getBlue()) + std::abs (p.getAlpha() - background.getAlpha());

                if (distance > bestDistance)
                {
                    bestDistance = distance;
                    best = p;
                }
            }
        }

        return best;
    }

    /** The leftmost column of the area with a pixel that differs from the background, or -1. */
    inline int firstColumnDifferentFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (image.getPixelAt (x, y) != background)
                    return x;

        return -1;
    }

    /** Which of the candidate colours, blended over the background at some
        strength, explains the pixel best (the index); -1 when the pixel is
        nearly the background itself. Tells a white text from a grey one
        whatever the anti-aliasing. */
    inline int closestBlend (juce::Colour pixel, juce::Colour background, std::initializer_list<juce::Colour> candidates)
    {
        const auto channels = [] (juce::Colour c) { return std::array<float, 4> { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue(), (float) c.getAlpha() }; };
        const auto p = channels (pixel), b = channels (background);

        int best = -1, index = 0;
        float bestResidual = 0.0f;

        for (auto candidate : candidates)
        {
            const auto c = channels (candidate);
            float dot = 0.0f, length = 0.0f;

            for (size_t i = 0; i < 4; ++i)
            {
                dot += (p[i] - b[i]) * (c[i] - b[i]);
                length += (c[i] - b[i]) * (c[i] - b[i]);
            }

            const auto strength = length > 0.0f ? juce::jlimit (0.0f, 1.0f, dot / length) : 0.0f;
            float residual = 0.0f;

            for (size_t i = 0; i < 4; ++i)
                residual += std::pow (p[i] - (b[i] + strength * (c[i] - b[i])), 2.0f);

            if (strength > 0.3f && (best < 0 || residual < bestResidual))
            {
                best = index;
                bestResidual = residual;
            }

            ++index;
        }

        return best;
    }

    /** A mouse event at the component's centre, as the framework would send it. */
    inline juce::MouseEvent mouseEventFor (juce::Component& component)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, centre, now, 0, false);
    }

    /** Writes a picture for people into the test output folder, over black as
        an X11 desktop without a compositor shows a window's transparent pixels. */
    void writePicture (const juce::Image& image, const juce::String& name);
}
