#pragma once

#include "FileBrowserComboBox.h"
#include "engine/model/Track.h"
#include "ui/controls/TarvolinCheckBox.h"

class FileBrowserTrackImportComponentInterface;

/**
    One row of the import-from-group dialog: a tick box, the track's file
    name (white when ticked) and its drum type in a disabled selector. A
    click anywhere on the row, or on the box, ticks or unticks the track in
    the dialog; the row takes its tick back from the dialog on every refresh.

    The dialog's table makes, reuses and deletes the rows. Threads: message
    thread only.
*/
class FileBrowserTrackImportCustomComponent : public juce::Component,
                                              public juce::Button::Listener,
                                              public juce::TooltipClient
{
public:
    explicit FileBrowserTrackImportCustomComponent (FileBrowserTrackImportComponentInterface& owner);
    ~FileBrowserTrackImportCustomComponent() override;

    /** Called by the dialog on every refresh of the row; track is empty for
        a row without a track. */
    void update (const juce::String& displayName, int row, DrumType drumType, bool ticked, Track* track);

    const juce::String& getName() const noexcept        { return name; }
    bool isTrackTicked() const noexcept                 { return isTicked; }
    TarvolinCheckBox& getTickBox() noexcept             { return tickBox; }
    FileBrowserComboBox& getDrumTypeSelector() noexcept { return drumTypeSelector; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;

    juce::String getTooltip() override;

    static constexpr juce::uint32 tickedTextColour = 0xFFFFFFFF;
    static constexpr juce::uint32 textColour = 0xFFD6D6D6;

private:
    FileBrowserTrackImportComponentInterface& owner;
    juce::WeakReference<Track> track;
    juce::String name;
    FileBrowserComboBox drumTypeSelector;
    TarvolinCheckBox tickBox;
    bool isTicked = false;
    int rowNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserTrackImportCustomComponent)
};
