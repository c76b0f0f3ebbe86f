#pragma once

#include "engine/model/DrumType.h"
#include "ui/controls/TarvolinComboBox.h"

/**
    The drum-type selector of a browser row: the eight types as Kick, Snare,
    HiHat, High Tom, Low Tom, Floor Tom, OH, Other, each item's id being the
    type's bit, with the text left-aligned. It carries the row it belongs to,
    set by the row on every update, so that its listener knows which track
    it names.

    Owner: its row component. Threads: message thread only.
*/
class FileBrowserComboBox : public TarvolinComboBox
{
public:
    FileBrowserComboBox();
    ~FileBrowserComboBox() override;

    int getRowNumber() const noexcept               { return rowNumber; }
    void setRowNumber (int row) noexcept            { rowNumber = row; }

    /** The selected type; Other when nothing (or no type) is selected. */
    DrumType getDrumType() const;

    /** Shows the type without telling the listeners (Other for a value
        that is no type). */
    void showDrumType (DrumType type);

private:
    int rowNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (FileBrowserComboBox)
};
