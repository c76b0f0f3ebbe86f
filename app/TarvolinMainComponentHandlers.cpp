/*
 * Carries out each command the component knows. perform maps a command ID to a workspace call or a
 * handler, and reports false for any ID it does not know. The Item variants of the import and
 * export commands do not open their dialogs inside the menu call; they post a message instead, and
 * the dialog command itself is performed later. The import handlers stop playback before the
 * workspace changes, ask for files or folders through prompts, and remember the folder last used
 * for the next choice. The help commands open the bundled guides in the system viewer or web pages
 * in the browser.
 */
#include "app/TarvolinMainComponent.h"

#include "app/TarvolinAbout.h"
#include "app/TarvolinCommands.h"
#include "app/TarvolinHelpMenu.h"
#include "app/TarvolinPostedMessages.h"
#include "app/TarvolinWebAddresses.h"
#include "engine/files/ResourceFiles.h"
#include "ui/browser/BrowserNames.h"
#include "ui/browser/FileBrowserTrackImportComponent.h"
#include "ui/settings/SettingsDialog.h"
#include "workspace/OpenGroupThread.h"

namespace
{
    using Key = UserPrompts::Key;

    // Fixed size, in pixels, of the Import From Group dialog content.
    constexpr int importDialogWidth = 285, importDialogHeight = 411;
    constexpr juce::uint32 importDialogBackground = 0xFFD3D3D3;
    // A relative path, resolved through getResourceFile when openGuide runs.
    constexpr const char* quickStartGuidePath = "./Resources/tarvolinQuickStartGuide.pdf";
}

bool TarvolinMainComponent::perform (const InvocationInfo& info)
{
    using namespace TarvolinCommands;

    switch (info.commandID)
    {
        case newGroup:              workspace.newGroup (true, true); return true;
        case openGroups:            handleOpenGroups(); return true;
        case saveGroup:             handleSaveGroup(); return true;
        // Save As always goes straight to the dialog, even when the group already has a file.
        case saveGroupAs:           saveGroupAsWithDialog(); return true;
        case saveAllGroups:         handleSaveAllGroups(); return true;
        case settings:              handleSettings(); return true;
        case quit:                  handleQuit(); return true;

        // The Item commands only post a message, so the dialog runs after the current call has
        // returned.
        case importTracksItem:      postDialogCommand (importTracks); return true;
        case importFoldersItem:     postDialogCommand (importFolders); return true;
        case importFromVrkItem:     postDialogCommand (importFromVrk); return true;
        case importTracks:          handleImportTracks(); return true;
        case importFolders:         handleImportFolders(); return true;
        case importFromVrk:         handleImportFromGroupFile(); return true;

        case analyseGroup:          handleAnalyse (false); return true;
        case analyseAllGroups:      handleAnalyse (true); return true;

        case exportTrackItem:       postDialogCommand (exportTrack); return true;
        case exportGroupItem:       postDialogCommand (exportGroup); return true;
        case exportAllGroupsItem:   postDialogCommand (exportAllGroups); return true;
        case exportTrack:           handleExportTrack(); return true;
        case exportGroup:           handleExportGroup(); return true;
        case exportAllGroups:       handleExportAllGroups(); return true;

        case quickStartGuide:       openGuide (quickStartGuidePath); return true;
        case documentation:         openGuide (TarvolinHelpMenu::manualPath); return true;
        case onlineHelp:            openWebPage (TarvolinWebAddresses::makerContact); return true;
        case about:                 handleAbout(); return true;

        case playStop:              handlePlayStop(); return true;
        case warnings:              handleWarnings(); return true;
        // Qualified because inside this class the bare name filesDropped would find the member
        // function of the same name.
        case TarvolinCommands::filesDropped: handleFilesDropped(); return true;
        case closeSelectedGroup:    workspace.closeGroup (workspace.getCurrentGroupIndex(), false); return true;
        case toggleFullscreen:      return true;
        case toggleABSetup:         workspace.toggleABSetup(); return true;

        // False tells the caller that this ID was not handled here.
        default:
            return false;
    }
}

// Maps each dialog command to its message type. Each message is created with new and handed to the
// message queue by post(), so nothing here deletes it.
void TarvolinMainComponent::postDialogCommand (juce::CommandID dialogCommand)
{
    using namespace TarvolinCommands;

    juce::CallbackMessage* message = nullptr;

    switch (dialogCommand)
    {
        case importTracks:      message = new TarvolinImportTrackMessage (commandManager, *this); break;
        case importFolders:     message = new TarvolinImportFolderMessage (commandManager, *this); break;
        case importFromVrk:     message = new TarvolinImportFromVRKMessage (commandManager, *this); break;
        case exportTrack:       message = new TarvolinExportTrackMessage (commandManager, *this); break;
        case exportGroup:       message = new TarvolinExportGroupMessage (commandManager, *this); break;
        case exportAllGroups:   message = new TarvolinExportAllGroupsMessage (commandManager, *this); break;
        // Any other ID is a programming error: debug builds stop at the assertion, and release
        // builds post nothing.
        default:                jassertfalse; return;
    }

    message->post();
}

//==============================================================================
void TarvolinMainComponent::handlePlayStop()
{
    auto* group = workspace.getCurrentGroup();

    // Works as a toggle: it stops when something is playing, and also when there is nothing to
    // play (no current group, or a total length of 0).
    if (group == nullptr || isPlaying() || group->getTotalLength() == 0)
    {
        transport.stop();
        // dontSendNotification sets the button's look without firing its listeners, so the command
        // is not run a second time.
        playButton.setToggleState (false, juce::dontSendNotification);
        // The meter is cleared so that it does not keep the last level once playback has stopped.
        meter.setLevels (0.0f, 0.0f, 0.0f, false);
        return;
    }

    transport.start();
    playButton.setToggleState (true, juce::dontSendNotification);
}

void TarvolinMainComponent::stopPlayback()
{
    // Goes through the command manager so that stopping always takes the playStop path, which also
    // resets the button and the meter.
    if (isPlaying())
        commandManager.invokeDirectly (TarvolinCommands::playStop, false);
}

void TarvolinMainComponent::handleSettings()
{
    showSettingsDialog (prompts, deviceManager, workspace.getPropertiesFile(), workspace.getUserFolder());
}

void TarvolinMainComponent::handleQuit()
{
    // A false from closeAllGroups leaves the application running.
    if (! workspace.closeAllGroups())
        return;

    // getInstance can be null, so the quit request is made only when an application object exists.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void TarvolinMainComponent::handleFilesDropped()
{
    stopPlayback();
    // Keeps the tracks that the drag had already imported as pending; fileDragExit would otherwise
    // have removed them.
    workspace.commitPendingTracks();
}

void TarvolinMainComponent::handleWarnings()
{
    workspace.showCollectedProblems();
}

void TarvolinMainComponent::handleAnalyse (bool allGroups)
{
    // The play button keeps its state, as it does for the process button.
    if (isPlaying())
        transport.stop();

    // True analyses every group; false analyses only the current group, through
    // analyseGroupWithChecks.
    if (allGroups)
        workspace.analyseAllGroups();
    else
        workspace.analyseGroupWithChecks();
}

//==============================================================================
void TarvolinMainComponent::handleOpenGroups()
{
    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::openFiles;
    choice.title = "Choose a file to open...";
    choice.initialLocation = workspace.getLastViewedFolder();
    choice.patterns = "*.vrk";
    choice.multiple = true;

    // A cancelled chooser returns nothing, so the loop does not run. With several files, the last
    // viewed folder ends up as the parent of the last file opened.
    for (const auto& file : prompts.chooseFiles (choice))
    {
        workspace.openGroupWithProgress (file.getFullPathName());
        workspace.setLastViewedFolder (file.getParentDirectory());
    }
}

void TarvolinMainComponent::handleSaveGroup()
{
    // When saving to the group's own file does not succeed, the user is asked for a file instead.
    if (! saveGroupToItsFile())
        saveGroupAsWithDialog();
}

void TarvolinMainComponent::handleSaveAllGroups()
{
    for (int i = 0; i < workspace.getNumGroups(); ++i)
    {
        // handleSaveGroup takes no group, so each group is made current before it is called, and
        // the last group stays current afterwards. The count is read again on every pass.
        workspace.setCurrentGroup (i);
        handleSaveGroup();
    }
}

//==============================================================================
void TarvolinMainComponent::handleImportTracks()
{
    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::openFiles;
    choice.title = "Select files to import...";
    choice.initialLocation = workspace.getLastViewedImportFolder();
    choice.patterns = "*.wav;*.aiff;*.caf;*.aif";
    choice.multiple = true;

    const auto chosen = prompts.chooseFiles (choice);

    if (chosen.isEmpty())
        return;

    juce::StringArray paths;

    for (const auto& file : chosen)
        paths.add (file.getFullPathName());

    // Playback stops before the workspace changes.
    stopPlayback();
    // importFiles only adds the tracks as pending; commitPendingTracks makes them stay, as a drop
    // does.
    workspace.importFiles (paths);
    workspace.commitPendingTracks();

    // The remembered folder comes from the first chosen file, and is kept only if it still exists
    // as a directory.
    if (const auto folder = chosen.getFirst().getParentDirectory(); folder.isDirectory())
        workspace.setLastViewedImportFolder (folder);
}

void TarvolinMainComponent::handleImportFolders()
{
    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::openFolders;
    choice.title = "Select folders to import...";
    choice.initialLocation = workspace.getLastViewedImportFolder();
    choice.patterns = "*.wav;*.aiff";

    const auto chosen = prompts.chooseFiles (choice);

    if (chosen.isEmpty())
        return;

    // Only the first chosen entry is imported, even when the chooser returns more than one.
    const auto first = chosen.getFirst();

    stopPlayback();
    workspace.importFiles ({ first.getFullPathName() });
    workspace.commitPendingTracks();

    // The chooser can return a file rather than a folder; in that case its parent directory is
    // remembered.
    if (first.isDirectory())
        workspace.setLastViewedImportFolder (first);
    else if (first.existsAsFile())
        workspace.setLastViewedImportFolder (first.getParentDirectory());
}

void TarvolinMainComponent::handleImportFromGroupFile()
{
    // A flow that runs a modal window delivers posted commands meanwhile;
    // this one would make groups under it.
    if (workspace.isRunningFlow())
        return;

    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::openFiles;
    choice.title = "Select files to import...";
    choice.initialLocation = workspace.getLastViewedImportFolder();
    choice.patterns = "*.vrk";

    const auto chosen = prompts.chooseFiles (choice);

    if (chosen.isEmpty())
        return;

    const auto file = chosen.getFirst();

    stopPlayback();

    // When no group is current, a group is made to receive the tracks, and a weak reference to it
    // is kept so it can be removed if the import is abandoned. When a group is already current,
    // the reference stays null and nothing is removed later.
    const juce::WeakReference<Group> madeForImport (workspace.getCurrentGroup() == nullptr ? workspace.newGroup (true, true)
                                                                                           : nullptr);

    // The index is looked up at the time of the call, since groups may have been added or removed
    // by then.
    const auto removeGroupMadeForImport = [&]
    {
        if (madeForImport != nullptr)
            workspace.removeGroup (workspace.indexOfGroup (madeForImport.get()));
    };

    // source owns the group read from the file; it is separate from the workspace's groups.
    auto source = workspace.createGroupFromFile (file.getFullPathName());
    // This is the current group, which is the new one when it was just made.
    const juce::WeakReference<Group> target (workspace.getCurrentGroup());

    if (source == nullptr || target == nullptr)
        return;

    // A file that is no readable group would show an empty list.
    if (! source->isLoadedOk())
    {
        source.reset();
        removeGroupMadeForImport();
        // The user is told which file could not be read, after the group made for the import has
        // been removed.
        prompts.warn (OpenGroupThread::getUnreadableMessage (file.getFullPathName()), "OK");
        return;
    }

    FileBrowserTrackImportComponent content (source.get());
    // The dialog gets the constant background colour from the top of the file.
    content.setSize (importDialogWidth, importDialogHeight);

    const auto title = "Import From Group (" + BrowserNames::getLastPathComponent (source->getStoragePath()) + ")";

    // A result of 1 counts as confirming. Any other result drops the source and removes the group
    // made for the import.
    if (prompts.runDialog (content, title, juce::Colour (importDialogBackground)) == 1)
    {
        // The tracks are imported once the dialog has gone; the message owns
        // the source from here.
        (new TarvolinImportFromVRKAfterDialogMessage (workspace, *this, std::move (source), target.get(),
                                                      content.getImportFlags()))->post();
    }
    else
    {
        source.reset();
        removeGroupMadeForImport();
    }

    // The folder is remembered whether the dialog was confirmed or cancelled, but not after an
    // unreadable file or an early return.
    if (const auto folder = file.getParentDirectory(); folder.isDirectory())
        workspace.setLastViewedImportFolder (folder);
}

//==============================================================================
void TarvolinMainComponent::handleAbout()
{
    // Shows a single OK button bound to Return, and the answer is not used.
    prompts.ask ({ TarvolinAbout::title, TarvolinAbout::getMessage(), { { "OK", 0, Key::returnKey } }, {} });
}

void TarvolinMainComponent::openWebPage (const juce::String& address)
{
    // openWithSystem reports false when nothing could open the address, and only then is the user
    // warned.
    if (! prompts.openWithSystem (address))
        prompts.warn ("No suitable browser found.", "OK");
}

void TarvolinMainComponent::openGuide (const juce::String& resourcePath)
{
    // Without a viewer nothing opens, and the user is not told.
    prompts.openWithSystem (getResourceFile (resourcePath).getFullPathName());
}

void TarvolinMainComponent::showHelpMenu()
{
    const auto chosen = prompts.showMenu (TarvolinHelpMenu::getItems(), TarvolinHelpMenu::itemHeight);

    // The manual entry opens the local guide. Any other entry is looked up as a web page, and an
    // entry with no page does nothing.
    if (chosen == TarvolinHelpMenu::openManual)
        openGuide (TarvolinHelpMenu::manualPath);
    else if (const auto page = TarvolinHelpMenu::getWebPage (chosen); page.isNotEmpty())
        openWebPage (page);
}
