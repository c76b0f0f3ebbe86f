#pragma once

#include "engine/model/KnobValues.h"

/**
    The settings clipboard of the track rows: the focus and fine of the knob
    set a track uses, copied from one track and pasted onto others. Nothing
    is copied at first. It lives as long as the tracks table that owns it, for
    the whole run of the program, and is not stored.

    Threads: message thread only.
*/
class TrackSettingsClipboard
{
public:
    TrackSettingsClipboard() = default;

    /** Keeps the focus and fine of these values; the bypass is not copied. */
    void copy (const KnobValues& values) noexcept
    {
        copiedFocus = values.focus;
        copiedFine = values.fine;
    }

    bool hasSettings() const noexcept           { return copiedFocus != nothingCopied; }
    float getFocus() const noexcept             { return copiedFocus; }
    float getFine() const noexcept              { return copiedFine; }

    /** A focus of this value means nothing has been copied. */
    static constexpr float nothingCopied = -1.0f;

private:
    float copiedFocus = nothingCopied;
    float copiedFine = nothingCopied;
};
