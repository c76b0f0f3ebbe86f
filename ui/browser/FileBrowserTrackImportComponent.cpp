/*
 * Builds the import dialog's content: a one-column table of the source group's active tracks in
 * display order, with Cancel and Import buttons beneath it. The ticks live in importFlags, indexed
 * by track index rather than by row. toggleTrack maps a row through the group's order and flips
 * that index's flag, and refreshComponentForCell reads the flag back into each row component. The
 * buttons end the modal loop of the window given to setDialogWindow, or else of the enclosing
 * DialogWindow, with 1 for Import and 0 for Cancel.
 */
#include "FileBrowserTrackImportComponent.h"
#include "BrowserNames.h"
#include "FileBrowserTrackImportCustomComponent.h"
#include "engine/files/ResourceFiles.h"

namespace
{
    // The image cache returns an invalid image when the file cannot be loaded; paint tests that
    // only before the tiled fill.
    juce::Image loadImage (const char* path)
    {
        return juce::ImageCache::getFromFile (getResourceFile (path));
    }

    // Serves as the column's initial, minimum and maximum width and as the dialog's width, so the
    // column cannot be resized.
    constexpr int listWidth = 285;
}

FileBrowserTrackImportComponent::FileBrowserTrackImportComponent (Group* source)
    : sourceGroup (source)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (table);
    // The destructor clears this model again.
    table.setModel (this);

    // The tracks table's pictures.
    emptyImage = loadImage ("./Resources/fileBrowser/fileBrowserChannelEmpty.png");
    normalImage = loadImage ("./Resources/fileBrowser/fileBrowserChannelNormal.png");
    topImage = loadImage ("./Resources/fileBrowser/fileBrowserChannelTop.png");
    bottomImage = loadImage ("./Resources/fileBrowser/fileBrowserChannelBottom.png");

    auto& header = table.getHeader();
    header.removeAllColumns();
    header.addColumn ("Tracks", 1, listWidth, listWidth, listWidth,
                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                          | juce::TableHeaderComponent::appearsOnColumnMenu);
    // A header height of 0 hides the header, so the column name "Tracks" is never shown.
    table.setHeaderHeight (0);
    // Vertical scroll bar only; the single column always fits the width.
    table.getViewport()->setScrollBarsShown (true, false, false, false);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF808080));
    table.setOutlineThickness (0);
    table.setRowHeight (rowHeight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    // Both buttons report to buttonClicked, which tells them apart by pointer.
    for (auto* button : { &cancelButton, &importButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // One flag per track index: removed tracks keep their places.
    if (source != nullptr)
        importFlags.assign ((size_t) source->getNumTracks(), false);

    // resized keeps the bottom 50 pixels of these 411 for the two buttons.
    setSize (listWidth, 411);
}

FileBrowserTrackImportComponent::~FileBrowserTrackImportComponent()
{
    // Detaches the model before the table member is destroyed, so the table keeps no pointer to
    // this object while it is being torn down.
    table.setModel (nullptr);
}

// The display row is mapped to a track index through the group's order: with an order of {4, 0,
// 7}, row 2 flips the flag of track 7.
void FileBrowserTrackImportComponent::toggleTrack (int row)
{
    if (sourceGroup == nullptr)
        return;

    const auto index = sourceGroup->getTrackAtOrderPosition (row);

    // An index outside the flags is ignored, whether it is negative or belongs to a track added to
    // the group after the dialog was built.
    if (! juce::isPositiveAndBelow (index, (int) importFlags.size()))
        return;

    importFlags[(size_t) index] = ! importFlags[(size_t) index];

    // The row's text shows the tick at once.
    table.updateContent();
}

//==============================================================================
void FileBrowserTrackImportComponent::resized()
{
    // Both buttons are 70 by 30 and start 40 pixels above the bottom edge. Cancel sits 30 pixels
    // from the left and Import ends 30 pixels from the right (width - 100 + 70).
    table.setBounds (0, 0, getWidth(), getHeight() - 50);
    cancelButton.setBounds (30, getHeight() - 40, 70, 30);
    importButton.setBounds (getWidth() - 100, getHeight() - 40, 70, 30);
}

void FileBrowserTrackImportComponent::paint (juce::Graphics& g)
{
    // The tiled fill starts under the top image, and the bottom image is drawn last, over the
    // fill.
    g.drawImageAt (topImage, 0, 0);

    if (emptyImage.isValid())
    {
        g.setTiledImageFill (emptyImage, 0, 0, 1.0f);
        g.fillRect (0, topImage.getHeight(), getWidth(), getHeight() - bottomImage.getHeight());
    }

    g.setOpacity (1.0f);
    g.drawImageAt (bottomImage, 0, getHeight() - bottomImage.getHeight());
}

int FileBrowserTrackImportComponent::getNumRows()
{
    // Only active tracks become rows, while importFlags holds a flag for every track index,
    // removed tracks included.
    return sourceGroup != nullptr ? sourceGroup->getNumActiveTracks() : 0;
}

void FileBrowserTrackImportComponent::paintRowBackground (juce::Graphics& g, int, int width, int height, bool)
{
    // Every row gets the same stretched background, whether or not it is selected.
    g.drawImage (normalImage, 0, 0, width, height, 0, 0, normalImage.getWidth(), normalImage.getHeight());
}

juce::Component* FileBrowserTrackImportComponent::refreshComponentForCell (int row, int columnId, bool,
                                                                           juce::Component* existing)
{
    // An existing import row is reused. Anything else the table passes in is deleted, and any
    // column other than 1 gets no component.
    auto* rowComponent = dynamic_cast<FileBrowserTrackImportCustomComponent*> (existing);

    if (columnId != 1 || rowComponent == nullptr)
        delete existing;

    if (columnId != 1)
        return nullptr;

    if (rowComponent == nullptr)
        rowComponent = new FileBrowserTrackImportCustomComponent (*this);

    // Without a source group the index is -1 and the track is empty, so the row is shown blank.
    const auto index = sourceGroup != nullptr ? sourceGroup->getTrackAtOrderPosition (row) : -1;
    const auto track = sourceGroup != nullptr ? sourceGroup->getTrack (index) : juce::WeakReference<Track>();

    if (track == nullptr)
    {
        // A blank row holds no track, so its tick box stays off and its clicks are ignored.
        rowComponent->update ({}, row, DrumType::other, false, nullptr);
    }
    else
    {
        // A track whose index falls outside the flags is shown unticked.
        const auto ticked = juce::isPositiveAndBelow (index, (int) importFlags.size()) && importFlags[(size_t) index];
        rowComponent->update (BrowserNames::getTrackDisplayName (*track), row, sourceGroup->getTrackDrumType (index),
                              ticked, track.get());
    }

    return rowComponent;
}

void FileBrowserTrackImportComponent::buttonClicked (juce::Button* button)
{
    // Any button other than Import, which here means Cancel, ends the loop with 0.
    const auto result = button == &importButton ? 1 : 0;

    // When no dialog window was set, or it has been deleted, the enclosing DialogWindow is used;
    // with neither, the click does nothing.
    if (auto* window = dialogWindow != nullptr ? dialogWindow.getComponent()
                                               : findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}
