#pragma once

#include "FileBrowserTrackImportComponentInterface.h"
#include "engine/model/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content of the "Import From Group" dialog: a list of the tracks of a
    group read from a storage file, each with a tick box, its file name and
    its drum type (shown, not changeable), and the buttons "Cancel" and
    "Import". It only collects the choice: "Import" ends the dialog's modal
    loop with 1, "Cancel" with 0 (so does the window's close button and
    Escape), and the caller reads the ticked tracks through getImportFlags
    and imports them.

    The ticks live here, one per track index of the source group, so they
    survive the rows being scrolled away and back. The caller keeps the
    source group alive while the dialog lives, puts the component into a
    dialog window and runs it; the rows are the table's.

    Threads: message thread only.
*/
class FileBrowserTrackImportComponent : public juce::Component,
                                        public juce::TableListBoxModel,
                                        public juce::Button::Listener,
                                        public FileBrowserTrackImportComponentInterface
{
public:
    /** sourceGroup may be null: the list is then empty. */
    explicit FileBrowserTrackImportComponent (Group* sourceGroup);
    ~FileBrowserTrackImportComponent() override;

    /** The window whose modal loop the buttons end. Without one they end the
        dialog window that holds the component, if any. */
    void setDialogWindow (juce::Component* window)          { dialogWindow = window; }

    juce::TableListBox& getTable() noexcept                 { return table; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }
    juce::TextButton& getImportButton() noexcept            { return importButton; }

    std::vector<bool> getImportFlags() const override       { return importFlags; }
    void toggleTrack (int row) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;
    int getColumnAutoSizeWidth (int) override               { return 135; }

    void buttonClicked (juce::Button* button) override;

    static constexpr int rowHeight = 42;

private:
    std::vector<bool> importFlags;
    juce::WeakReference<Group> sourceGroup;
    juce::TableListBox table;
    juce::TextButton cancelButton { "Cancel" }, importButton { "Import" };
    juce::Component::SafePointer<juce::Component> dialogWindow;

    juce::Image emptyImage, normalImage, topImage, bottomImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserTrackImportComponent)
};
