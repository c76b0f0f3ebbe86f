#pragma once

/**
    The knob values of one set (A or B) of a track: focus 0..5 drops processed
    layers, fine 0..1 mixes back the residual, bypass plays the unprocessed
    track. Each track keeps two sets and a selector in its record.
*/
struct KnobValues
{
    float focus = 0.0f;
    float fine = 0.0f;
    bool bypass = false;

    /** Passed as focus or fine to Track::setKnobValues: keep the stored value. */
    static constexpr float unchanged = -1.0f;

    static constexpr float maxFocus = 5.0f;
    static constexpr float maxFine = 1.0f;

    bool operator== (const KnobValues&) const = default;
};
