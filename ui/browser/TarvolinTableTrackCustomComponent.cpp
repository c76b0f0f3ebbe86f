/*
 * Draws and drives one row of the tracks table. update() copies in the row's name, number, drum
 * type and selection and decides whether the export button shows, and paint() narrows the name
 * while it does. The mouse handlers turn presses and releases into selection calls on the owning
 * table, drags into dragFromRow, and the right button into showTrackMenu. Every action that
 * changes tracks, the clipboard or files is a call on the owner; the row itself keeps only what it
 * displays, and the table rewrites that through update().
 */
#include "TarvolinTableTrackCustomComponent.h"
#include "BrowserNames.h"
#include "BrowserSelection.h"
#include "FileBrowserTrackComponent.h"
#include "engine/files/ResourceFiles.h"
#include "ui/look/TarvolinFonts.h"

namespace
{
    // ImageCache keeps images by file, so rows loading the same path share one image instead of
    // each decoding the file again.
    juce::Image loadImage (const char* path)
    {
        return juce::ImageCache::getFromFile (getResourceFile (path));
    }
}

TarvolinTableTrackCustomComponent::TarvolinTableTrackCustomComponent (FileBrowserTrackComponent& ownerTable,
                                                                      const juce::String& trackName)
    : name (trackName),
      owner (ownerTable)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (drumTypeSelector);
    // The selector reports straight to the table, not to this row, which is why the destructor
    // removes owner rather than this.
    drumTypeSelector.addListener (&owner);

    exportButton.setImages (false, true, true,
                            loadImage ("./Resources/exportChannel/exportChannelNormal.png"), 1.0f, juce::Colours::transparentBlack,
                            loadImage ("./Resources/exportChannel/exportChannelHover.png"), 1.0f, juce::Colours::transparentBlack,
                            loadImage ("./Resources/exportChannel/exportChannelActive.png"), 1.0f, juce::Colours::transparentBlack, 0.0f);
    // addChildComponent adds the button hidden; only update() makes it visible.
    addChildComponent (exportButton);
    exportButton.addListener (this);
    exportButton.setEnabled (true);
}

TarvolinTableTrackCustomComponent::~TarvolinTableTrackCustomComponent()
{
    // Both listeners are detached here so that neither the button nor the selector can call into a
    // row that is being destroyed.
    exportButton.removeListener (this);
    drumTypeSelector.removeListener (&owner);
}

void TarvolinTableTrackCustomComponent::update (const juce::String& displayName, int row, DrumType drumType,
                                                bool isRowSelected)
{
    name = displayName;
    drumTypeSelector.setRowNumber (row);

    // Only the user's choices reach the table: it writes them into the track.
    drumTypeSelector.showDrumType (drumType);

    isSelected = isRowSelected;
    rowNumber = row;
    // A selected row whose track the table reports unprocessed keeps the button hidden, and paint
    // then gives the name the full nameWidth.
    exportButton.setVisible (isSelected && owner.isRowTrackProcessed (row));
    repaint();
}

juce::String TarvolinTableTrackCustomComponent::getTooltip()
{
    // The tooltip shows the same last path component that paint draws, while name keeps whatever
    // update() passed in.
    return BrowserNames::getLastPathComponent (name);
}

//==============================================================================
void TarvolinTableTrackCustomComponent::resized()
{
    // The button's left edge at 145 falls inside the full name area (9 + 156 = 165) but past the
    // narrowed one (9 + 130 = 139), so the name must shrink while the button shows.
    exportButton.setBounds (145, 9, 28, 28);
    drumTypeSelector.setBounds (176, 7, 95, 30);
}

void TarvolinTableTrackCustomComponent::paint (juce::Graphics& g)
{
    g.setFont (TarvolinFonts::getTableFont());
    g.setColour (juce::Colour (isSelected ? selectedTextColour : textColour));

    const auto width = exportButton.isVisible() ? nameWidthBesideExport : nameWidth;
    // The final true lets drawText end a name that does not fit the width with an ellipsis.
    g.drawText (BrowserNames::getLastPathComponent (name), 9, 0, width, getHeight(),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void TarvolinTableTrackCustomComponent::mouseEnter (const juce::MouseEvent&)
{
    owner.setHoveredRow (rowNumber);
}

void TarvolinTableTrackCustomComponent::mouseExit (const juce::MouseEvent&)
{
    // -1 tells the table that no row is hovered.
    owner.setHoveredRow (-1);
}

void TarvolinTableTrackCustomComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    // Shift or ctrl clicks are resolved at press time from the current selection, the anchor, this
    // row and the row count; a plain left click waits for mouseUp.
    if (mods.isLeftButtonDown() && (mods.isShiftDown() || mods.isCtrlDown()))
    {
        // The table selects the first selected row's track.
        owner.setSelection (BrowserSelection::modifierClick (owner.getSelectedRows(), owner.getAnchorRow(), rowNumber,
                                                             mods.isShiftDown(), mods.isCtrlDown(), owner.getNumRows()),
                            juce::sendNotification);
    }
    else if (mods.isPopupMenu())
    {
        showTrackMenu();
    }
}

void TarvolinTableTrackCustomComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    // A plain left click is acted on only at release and only when no drag-and-drop is running, so
    // a press that starts dragging several selected rows does not first cut the selection down to
    // one row.
    if (! mods.isLeftButtonDown() || mods.isShiftDown() || mods.isCtrlDown() || mods.isPopupMenu()
        || owner.isDragAndDropActive())
        return;

    // The anchor is moved first so that a later shift-click extends from this row.
    owner.setAnchorRow (rowNumber);
    owner.selectRowAlone (rowNumber);
}

void TarvolinTableTrackCustomComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        owner.dragFromRow (*this, rowNumber, event);
}

void TarvolinTableTrackCustomComponent::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        owner.exportTrackAtRow (rowNumber);
}

void TarvolinTableTrackCustomComponent::showTrackMenu()
{
    auto& table = owner;
    auto* group = table.getCurrentGroup();
    const auto index = table.getTrackIndexForRow (rowNumber);

    // Without a current group or a track behind this row, no menu opens.
    if (group == nullptr || index < 0)
        return;

    const auto track = group->getTrack (index);

    if (track == nullptr)
        return;

    // The track and its processed state are read before the menu opens, so the chosen action goes
    // to the track the menu was opened for, whatever the row shows afterwards.
    const bool processed = track->isProcessed();
    // Copy and paste need at most one selected row, showing in the file manager exactly one.
    const auto span = BrowserSelection::getSpan (table.getSelectedRows());

    std::vector<UserPrompts::MenuItem> items;
    items.push_back ({ copyToNewGroupItem, "Copy To New Group" });
    items.push_back ({ 0, {}, true, false, true });
    items.push_back ({ copySettingsItem, "Copy Track Settings", processed && span <= 1 });
    // Paste also needs a focus in the clipboard, i.e. a copy made earlier.
    items.push_back ({ pasteSettingsItem, "Paste Track Settings", processed && table.getClipboard().hasSettings() && span <= 1 });
    items.push_back ({ 0, {}, true, false, true });
    items.push_back ({ exportItem, "Export Selected Tracks", processed });
    items.push_back ({ showInFileManagerItem, "Show in Explorer", span == 1 });

    // Choices that match no case, such as id 0, fall to the default branch and do nothing.
    const auto chosen = table.getWorkspace().getPrompts().showMenu (items, FileBrowserGroupComponent::emptyAreaMenuItemHeight);

    // The menu's loop may have deleted this row: only the table acts now.
    switch (chosen)
    {
        case copyToNewGroupItem:    table.copySelectedTracksToNewGroup(); break;
        case copySettingsItem:      table.copyTrackSettings (track.get()); break;
        case pasteSettingsItem:     table.pasteTrackSettings (track.get()); break;
        case exportItem:            table.exportSelectedTracks(); break;
        case showInFileManagerItem: table.showTrackInFileManager (track.get()); break;
        default:                    break;
    }
}
