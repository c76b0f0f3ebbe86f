#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Group;
class TarvolinWorkspace;

/**
    Messages that let the main component finish work on a later pass of the
    message loop instead of inside the call that starts it.

    The import and export menu items only post a TarvolinCommandMessage; when
    it is delivered it invokes the command that opens the file dialog, again
    asynchronously, so the chooser opens two passes after the menu selection.
    TarvolinImportFromVRKAfterDialogMessage carries the result of the
    import-from-group dialog to the workspace's import once the dialog has
    gone.

    Each is made with new, posted once and deleted by the framework after its
    callback (or undelivered, when the message loop ends first). They hold
    the main component only through a SafePointer: a message delivered after
    the component has gone does nothing.

    Threads: made on the message thread, delivered on the message thread.
*/
class TarvolinCommandMessage : public juce::CallbackMessage
{
public:
    /** owner holds commandManager (the main component). */
    TarvolinCommandMessage (juce::ApplicationCommandManager& commandManager, juce::Component& owner,
                            juce::CommandID commandToInvoke);

    void messageCallback() override;

    juce::CommandID getCommandID() const noexcept       { return commandID; }

private:
    juce::ApplicationCommandManager& commandManager;
    juce::Component::SafePointer<juce::Component> owner;
    const juce::CommandID commandID;
};

/** The "Import" menu's items, each invoking its dialog command. */
struct TarvolinImportTrackMessage : TarvolinCommandMessage
{
    TarvolinImportTrackMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

struct TarvolinImportFolderMessage : TarvolinCommandMessage
{
    TarvolinImportFolderMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

struct TarvolinImportFromVRKMessage : TarvolinCommandMessage
{
    TarvolinImportFromVRKMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

/** The "Export" menu's items, each invoking its dialog command. */
struct TarvolinExportTrackMessage : TarvolinCommandMessage
{
    TarvolinExportTrackMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

struct TarvolinExportGroupMessage : TarvolinCommandMessage
{
    TarvolinExportGroupMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

struct TarvolinExportAllGroupsMessage : TarvolinCommandMessage
{
    TarvolinExportAllGroupsMessage (juce::ApplicationCommandManager& manager, juce::Component& component);
};

//==============================================================================
/**
    Imports the tracks ticked in the import-from-group dialog into the target
    group, then deletes the source group, which was read from the chosen
    storage file only for the dialog and which this message owns from its
    construction. "Import" with nothing ticked imports nothing and still
    deletes the source.

    The target is held weakly: a target closed meanwhile receives nothing.
*/
class TarvolinImportFromVRKAfterDialogMessage : public juce::CallbackMessage
{
public:
    /** owner holds the workspace (the main component); flags has one entry
        per track index of the source group. */
    TarvolinImportFromVRKAfterDialogMessage (TarvolinWorkspace& workspace, juce::Component& owner,
                                             std::unique_ptr<Group> source, Group* target,
                                             std::vector<bool> flags);
    ~TarvolinImportFromVRKAfterDialogMessage() override;

    void messageCallback() override;

private:
    TarvolinWorkspace& workspace;
    juce::Component::SafePointer<juce::Component> owner;
    std::unique_ptr<Group> source;
    juce::WeakReference<Group> target;
    const std::vector<bool> flags;
};
