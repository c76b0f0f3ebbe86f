#pragma once

#include "engine/model/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FileBrowserGroupComponent;

/**
    The cell of one row of the groups table: the group's name, a small close
    button, the editor for renaming in place, and the row's clicks. A plain
    click makes the group current; shift and ctrl extend or toggle the
    table's selection; the right button offers "Rename", "Duplicate" and
    "Close"; a double-click renames; a drag moves the selected group rows.
    The tooltip is the whole name.

    The table makes, reuses and deletes the rows and sets everything that
    depends on the row through update(); only a rename in progress belongs
    to the row itself, and it stays with the group it began on.

    A menu, a question or a job runs a modal loop in which the table may
    delete this row (its row went away): after each, the row touches nothing
    of itself unless it still exists.

    Threads: message thread only.
*/
class TarvolinTableGroupCustomComponent : public juce::Component,
                                          public juce::Button::Listener,
                                          public juce::TextEditor::Listener,
                                          public juce::TooltipClient
{
public:
    TarvolinTableGroupCustomComponent (FileBrowserGroupComponent& owner, const juce::String& name);
    ~TarvolinTableGroupCustomComponent() override;

    /** Called by the table on every refresh of the row. */
    void update (const juce::String& name, int row, bool isCurrent);

    const juce::String& getName() const noexcept        { return name; }
    int getRowNumber() const noexcept                   { return rowNumber; }
    bool isCurrentGroupRow() const noexcept             { return isSelected; }
    bool isRenaming() const noexcept                    { return isEditing; }

    /** Shows the editor with the name, the caret at its end. */
    void startRenaming();

    juce::TextEditor& getNameEditor() noexcept          { return nameEditor; }
    juce::Button& getCloseButton() noexcept             { return closeButton; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override    {}

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::String getTooltip() override                  { return name; }

    static constexpr juce::uint32 currentTextColour = 0xFFFFFFFF;
    static constexpr juce::uint32 textColour = 0xFFD6D6D6;

    enum MenuItems { renameItem = 1, duplicateItem, closeItem };

private:
    void finishRenaming();
    void showMenu();
    Group* getGroupOfRow() const;

    juce::String name;
    FileBrowserGroupComponent& owner;
    juce::ImageButton closeButton;
    juce::TextEditor nameEditor;
    bool isSelected = false;
    bool isEditing = false;
    int rowNumber = 0;

    // The group a rename began on: the table may show another group in this
    // row by the time the editor closes.
    juce::WeakReference<Group> renamedGroup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinTableGroupCustomComponent)
};
