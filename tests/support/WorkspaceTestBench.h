#pragma once

#include "support/ScriptedPrompts.h"
#include "support/TemporaryFolder.h"
#include "workspace/TarvolinWorkspace.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What a workspace needs, as the main component would give it: scripted
    prompts, a transport, a real thread pool, the knobs and buttons, a
    listener for the waveform viewer and a user folder in a temporary folder;
    and group storage files to open.

    The process-wide folder settings, keyword lists and problem list are
    emptied when the bench is made and when it goes, so each test starts as
    the program does.

    One bench per test, on the message thread.
*/
class WorkspaceTestBench
{
public:
    WorkspaceTestBench();
    ~WorkspaceTestBench();

    /** A new workspace (the previous one goes first). */
    TarvolinWorkspace& makeWorkspace();
    void destroyWorkspace();

    /** One track of a storage file: its length tells the group apart (the
        transport reports it), processed tracks carry six layers. */
    struct TrackRecipe
    {
        juce::String name;
        juce::int64 length = 1000;
        bool processed = false;
        DrumType type = DrumType::other;
    };

    /** Writes a group storage file in the bench's folder "groups"; tracks are
        shown in list order unless displayOrder says otherwise. */
    juce::File writeGroupFile (const juce::String& fileName, const std::vector<TrackRecipe>& tracks,
                               std::vector<int> displayOrder = {}, const juce::String& groupName = "Kit");

    /** Writes a settings file with exactly these keys into the user folder. */
    void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values) const;

    /** The settings file as stored now. */
    juce::StringPairArray readSettings() const;

    /** Counts change broadcasts once they are delivered. */
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    };

    /** Counts calls of the controls' listeners, which the workspace must not make. */
    struct ControlListener : juce::Slider::Listener, juce::Button::Listener
    {
        void sliderValueChanged (juce::Slider*) override    { ++calls; }
        void buttonClicked (juce::Button*) override         { ++calls; }
        void buttonStateChanged (juce::Button*) override    {}
        int calls = 0;
    };

    /** Delivers the workspace's pending broadcast; true when there was one. */
    bool takeBroadcast();

    /** The files in the user folder other than the settings file. */
    juce::Array<juce::File> getWorkingFiles() const;

    TemporaryFolder temp;
    const juce::File userFolder;
    ScriptedPrompts prompts;
    juce::AudioTransportSource transport;
    juce::ThreadPool pool { 1 };
    juce::Slider focusKnob, fineKnob, zoomSlider;
    juce::ToggleButton bypassButton, abButton;
    ChangeCounter viewer, broadcasts;
    ControlListener controlListener;
    std::unique_ptr<TarvolinWorkspace> workspace;

    /** Empties the folder settings, keyword lists and problem list. */
    static void resetProcessWideState();
};
