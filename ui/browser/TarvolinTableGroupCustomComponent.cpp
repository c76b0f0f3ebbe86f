/*
 * One row of the groups table: the group's name, a close button and a hidden editor for renaming.
 * The row keeps only its row number and looks its group up through the workspace each time, so
 * after a modal loop it checks again before it acts. Modifier clicks change the owner's selection,
 * a plain release makes the group current, a drag is handed to the owner, and a double click or
 * the menu starts renaming. Return, Escape and loss of focus all end renaming through
 * finishRenaming, and all three keep the editor's text.
 */
#include "TarvolinTableGroupCustomComponent.h"
#include "BrowserSelection.h"
#include "FileBrowserGroupComponent.h"
#include "engine/files/ResourceFiles.h"
#include "ui/look/TarvolinFonts.h"

#include <cmath>

namespace
{
    juce::Image loadImage (const char* path)
    {
        return juce::ImageCache::getFromFile (getResourceFile (path));
    }
}

TarvolinTableGroupCustomComponent::TarvolinTableGroupCustomComponent (FileBrowserGroupComponent& ownerTable,
                                                                      const juce::String& groupName)
    : name (groupName),
      owner (ownerTable)
{
    setWantsKeyboardFocus (true);

    const auto normal = loadImage ("./Resources/fileBrowser/fileBrowserTrackCloseNormal.png");
    const auto hover = loadImage ("./Resources/fileBrowser/fileBrowserTrackCloseHover.png");
    // The hover image also serves as the pressed image.
    closeButton.setImages (false, true, true,
                           normal, 1.0f, juce::Colours::transparentBlack,
                           hover, 1.0f, juce::Colours::transparentBlack,
                           hover, 1.0f, juce::Colours::transparentBlack, 0.0f);
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    closeButton.setEnabled (true);
    // The button takes no keyboard focus, so clicking it leaves the focus where it is.
    closeButton.setWantsKeyboardFocus (false);

    // A password character of 0 shows the typed characters as they are.
    nameEditor.setPasswordCharacter (0);
    nameEditor.setOpaque (false);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
    nameEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF787878));
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF282828));
    nameEditor.setMultiLine (false);
    nameEditor.setFont (TarvolinFonts::getTableFont());
    // Added hidden: only startRenaming shows the editor.
    addChildComponent (nameEditor);
    nameEditor.addListener (this);
}

TarvolinTableGroupCustomComponent::~TarvolinTableGroupCustomComponent()
{
    nameEditor.removeListener (this);
    closeButton.removeListener (this);
}

// Called by the table on each refresh; isCurrent picks currentTextColour for the current group.
void TarvolinTableGroupCustomComponent::update (const juce::String& newName, int row, bool isCurrent)
{
    name = newName;
    isSelected = isCurrent;
    rowNumber = row;
    repaint();
}

Group* TarvolinTableGroupCustomComponent::getGroupOfRow() const
{
    // Looks the group up by the current row number, so the row follows whatever group the
    // workspace holds at that position now.
    return owner.getWorkspace().getGroup (rowNumber);
}

//==============================================================================
void TarvolinTableGroupCustomComponent::resized()
{
    closeButton.setBounds (96, 13, 16, 18);

    // Centres the editor vertically. For a height of 44: ceil(32 / 2) - 6 = 10, so the editor runs
    // from y 10 to 32, leaving about 10 pixels above and 12 below.
    const auto e = (int) (std::ceil ((getHeight() - 12) / 2.0) - 6.0);
    nameEditor.setBounds (9, e, 90, e + 12);
}

void TarvolinTableGroupCustomComponent::paint (juce::Graphics& g)
{
    g.setFont (TarvolinFonts::getTableFont());
    g.setColour (juce::Colour (isSelected ? currentTextColour : textColour));

    // While renaming, only the editor shows the name.
    if (! isEditing)
        g.drawText (name, 15, 0, 90, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
void TarvolinTableGroupCustomComponent::mouseEnter (const juce::MouseEvent&)
{
    owner.setHoveredRow (rowNumber);
}

void TarvolinTableGroupCustomComponent::mouseExit (const juce::MouseEvent&)
{
    // -1 tells the owner that no row is hovered.
    owner.setHoveredRow (-1);
}

void TarvolinTableGroupCustomComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    if (mods.isLeftButtonDown() && (mods.isShiftDown() || mods.isCtrlDown()))
    {
        // The workspace makes the first selected row's group current.
        owner.setSelection (BrowserSelection::modifierClick (owner.getSelectedRows(), owner.getAnchorRow(), rowNumber,
                                                             mods.isShiftDown(), mods.isCtrlDown(), owner.getNumRows()),
                            juce::sendNotification);
    }
    else if (mods.isPopupMenu())
    {
        // The menu opens on the press, not on the release.
        showMenu();
    }
}

void TarvolinTableGroupCustomComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    // A plain click; the release that ends a drag of rows is none.
    if (! mods.isLeftButtonDown() || mods.isShiftDown() || mods.isCtrlDown() || mods.isPopupMenu()
        || owner.isDragAndDropActive())
        return;

    // The anchor is set first so that a later Shift click extends the selection from this row.
    owner.setAnchorRow (rowNumber);
    owner.getWorkspace().setCurrentGroup (rowNumber);
}

void TarvolinTableGroupCustomComponent::mouseDrag (const juce::MouseEvent& event)
{
    // The owner decides whether the movement becomes a drag of rows.
    if (event.mods.isLeftButtonDown())
        owner.dragFromRow (*this, rowNumber, event);
}

void TarvolinTableGroupCustomComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        startRenaming();
}

void TarvolinTableGroupCustomComponent::showMenu()
{
    auto& workspace = owner.getWorkspace();
    // Both the group and this row are watched, because the menu's modal loop can delete either of
    // them.
    const juce::WeakReference<Group> group (getGroupOfRow());
    const juce::Component::SafePointer<TarvolinTableGroupCustomComponent> row (this);

    // The item height is shared with the menu of the table's empty area.
    const auto chosen = workspace.getPrompts().showMenu ({ { renameItem, "Rename" },
                                                           { duplicateItem, "Duplicate" },
                                                           { closeItem, "Close" } },
                                                         FileBrowserGroupComponent::emptyAreaMenuItemHeight);

    // The menu ran a modal loop: the row may be gone, or show another group.
    if (group == nullptr)
        return;

    switch (chosen)
    {
        case renameItem:
            // Renaming happens only if this row still exists and still shows the same group;
            // otherwise the choice is dropped.
            if (row != nullptr && row->getGroupOfRow() == group.get())
                row->startRenaming();
            break;

        case duplicateItem:
            // Duplicate and close look up the group's index now, not this row's number, because
            // the groups may have moved while the menu was open.
            workspace.duplicateGroup (workspace.indexOfGroup (group.get()));
            break;

        case closeItem:
            workspace.closeGroup (workspace.indexOfGroup (group.get()), false);
            break;

        default:
            break;
    }
}

void TarvolinTableGroupCustomComponent::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;

    // Closing may ask and save: nothing of this row is touched afterwards.
    auto& workspace = owner.getWorkspace();

    if (auto* group = getGroupOfRow())
        workspace.closeGroup (workspace.indexOfGroup (group), false);
}

//==============================================================================
void TarvolinTableGroupCustomComponent::startRenaming()
{
    // The group is kept at the start, so the new name goes to it even if the rows shift before
    // renaming ends.
    renamedGroup = getGroupOfRow();
    isEditing = true;

    nameEditor.setText (name, true);
    nameEditor.setVisible (true);

    // Focus is grabbed only while the editor is on screen.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    nameEditor.moveCaretToEnd();
    repaint();
}

void TarvolinTableGroupCustomComponent::finishRenaming()
{
    if (! isEditing)
        return;

    // Cleared first: hiding the editor takes its focus, which finishes again.
    isEditing = false;
    // The text is read before the editor is hidden.
    name = nameEditor.getText();
    nameEditor.setVisible (false);

    // The table and the group are taken into locals, so neither the rename nor the refresh reads
    // this row's members afterwards.
    auto& table = owner;
    const auto group = renamedGroup;
    renamedGroup = nullptr;

    // An empty entry keeps the old name, which the refresh shows again.
    if (name.isNotEmpty() && group != nullptr)
        table.renameGroup (table.getWorkspace().indexOfGroup (group.get()), name);

    // The refresh may delete this row (its row may be gone): the last call.
    table.refreshTable();
}

void TarvolinTableGroupCustomComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return commits the typed name.
    finishRenaming();
}

void TarvolinTableGroupCustomComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Escape also commits the typed name; it does not restore the old one.
    finishRenaming();
}

void TarvolinTableGroupCustomComponent::textEditorFocusLost (juce::TextEditor&)
{
    // Clicking elsewhere also commits the typed name.
    finishRenaming();
}
