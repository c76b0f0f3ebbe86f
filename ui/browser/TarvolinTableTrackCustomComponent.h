#pragma once

#include "FileBrowserComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FileBrowserTrackComponent;

/**
    The cell of one row of the tracks table: the track's file name, its
    drum-type selector (whose listener is the table) and, only on the
    selected row of a processed track, an export button. A plain click
    selects the track; shift and ctrl extend or toggle the selection; the
    right button opens the track menu ("Copy To New Group", "Copy Track
    Settings", "Paste Track Settings", "Export Selected Tracks", "Show in
    Explorer"); a drag moves the selected rows. The tooltip is the file name.

    The table makes, reuses and deletes the rows and sets everything that
    depends on the row through update(). What the menu and the export button
    start is the table's work: a menu, a question or a job runs a modal loop
    in which the table may delete this row, so the row hands over and touches
    nothing of itself afterwards.

    Threads: message thread only.
*/
class TarvolinTableTrackCustomComponent : public juce::Component,
                                          public juce::Button::Listener,
                                          public juce::TooltipClient
{
public:
    TarvolinTableTrackCustomComponent (FileBrowserTrackComponent& owner, const juce::String& name);
    ~TarvolinTableTrackCustomComponent() override;

    /** Called by the table on every refresh of the row. */
    void update (const juce::String& displayName, int row, DrumType drumType, bool isRowSelected);

    const juce::String& getName() const noexcept        { return name; }
    int getRowNumber() const noexcept                   { return rowNumber; }
    bool isRowSelected() const noexcept                 { return isSelected; }

    FileBrowserComboBox& getDrumTypeSelector() noexcept { return drumTypeSelector; }
    juce::Button& getExportButton() noexcept            { return exportButton; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override    {}

    juce::String getTooltip() override;

    static constexpr juce::uint32 selectedTextColour = 0xFFFFFFFF;
    static constexpr juce::uint32 textColour = 0xFFD6D6D6;

    /** The name's width, narrower while the export button shows. */
    static constexpr int nameWidth = 156;
    static constexpr int nameWidthBesideExport = 130;

    enum MenuItems { copyToNewGroupItem = 1, copySettingsItem, pasteSettingsItem, exportItem, showInFileManagerItem };

private:
    void showTrackMenu();

    juce::String name;
    FileBrowserTrackComponent& owner;
    juce::ImageButton exportButton;
    FileBrowserComboBox drumTypeSelector;
    bool isSelected = false;
    int rowNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinTableTrackCustomComponent)
};
