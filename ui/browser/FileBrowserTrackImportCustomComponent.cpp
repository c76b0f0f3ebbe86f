/*
 * Draws one row of the import dialog and turns clicks on it into ticks. The row decides nothing
 * about the tick itself. A click on the row or on the box reaches the dialog's toggleTrack with
 * the row number. The dialog's refresh then calls update, which sets the box, the text colour and
 * the watched track from the dialog's flags.
 */
#include "FileBrowserTrackImportCustomComponent.h"
#include "BrowserNames.h"
#include "FileBrowserTrackImportComponentInterface.h"
#include "ui/look/TarvolinFonts.h"

FileBrowserTrackImportCustomComponent::FileBrowserTrackImportCustomComponent (FileBrowserTrackImportComponentInterface& dialog)
    : owner (dialog)
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (tickBox);
    tickBox.addListener (this);

    // It shows the type; the type is changed in the tracks table, not here.
    addAndMakeVisible (drumTypeSelector);
    drumTypeSelector.setEnabled (false);
}

FileBrowserTrackImportCustomComponent::~FileBrowserTrackImportCustomComponent()
{
    tickBox.removeListener (this);
}

void FileBrowserTrackImportCustomComponent::update (const juce::String& displayName, int row, DrumType drumType,
                                                    bool ticked, Track* trackToShow)
{
    name = displayName;
    drumTypeSelector.setRowNumber (row);
    drumTypeSelector.showDrumType (drumType);
    // The box is shown ticked only when there is a track. Setting it without notification keeps
    // buttonClicked from toggling the track a second time.
    tickBox.setToggleState (trackToShow != nullptr && ticked, juce::dontSendNotification);

    rowNumber = row;
    isTicked = ticked;
    track = trackToShow;
    repaint();
}

juce::String FileBrowserTrackImportCustomComponent::getTooltip()
{
    // The tooltip shows the same last path component that paint draws, so a name cut short by the
    // ellipsis can still be read in full.
    return BrowserNames::getLastPathComponent (name);
}

void FileBrowserTrackImportCustomComponent::resized()
{
    tickBox.setBounds (5, 9, 28, 28);
    drumTypeSelector.setBounds (176, 7, 95, 30);
}

void FileBrowserTrackImportCustomComponent::paint (juce::Graphics& g)
{
    g.setFont (TarvolinFonts::getTableFont());
    g.setColour (juce::Colour (isTicked ? tickedTextColour : textColour));
    // The text sits between the tick box, which ends at x 33, and the selector, which starts at
    // 176. Text too long for its 130 pixels ends in an ellipsis.
    g.drawText (BrowserNames::getLastPathComponent (name), 40, 0, 130, getHeight(),
                juce::Justification::centredLeft, true);
}

void FileBrowserTrackImportCustomComponent::mouseEnter (const juce::MouseEvent&)
{
    tickBox.repaint();
}

void FileBrowserTrackImportCustomComponent::mouseExit (const juce::MouseEvent&)
{
    tickBox.repaint();
}

void FileBrowserTrackImportCustomComponent::mouseDown (const juce::MouseEvent&)
{
    // A row without a track has nothing to tick.
    if (track == nullptr)
        return;

    // The synchronous notification calls buttonClicked at once, so a click on the row takes the
    // same path to the dialog as a click on the box.
    tickBox.setToggleState (! tickBox.getToggleState(), juce::sendNotificationSync);
    tickBox.repaint();
}

void FileBrowserTrackImportCustomComponent::buttonClicked (juce::Button* button)
{
    if (button != &tickBox)
        return;

    // Clicking the box toggles it before this call; a row without a track turns it straight back
    // off.
    if (track == nullptr)
    {
        tickBox.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The dialog refreshes the rows, this one included.
    owner.toggleTrack (rowNumber);
}
