#pragma once

#include "UserPrompts.h"
#include "engine/model/Group.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace juce
{
    class Button;
    class PopupMenu;
    class Slider;
}

/**
    Everything the user has open: the open groups and which of them is
    current, the settings file "tarvolin.config", the recent-files list, and
    the thread that fills every group's read-ahead buffer. It carries the
    group flows: making, opening and copying groups, choosing the current
    group and track, importing tracks, analysing, saving and closing
    groups, the track flows and the small settings flows.

    The main component owns one workspace. It hands in the prompts through
    which every flow asks the user or runs a long job, its transport and
    thread pool, and its knobs, buttons and waveform viewer (not owned; each
    may be null). The workspace owns its groups: every group it makes gets its
    read-ahead thread, the transport, the pool and the user folder, and none
    outlives the read-ahead thread. Others reach groups through weak
    references or within one call.

    The transport's source is always the current group or nothing; a flow
    that changes a group's tracks or storage file detaches it throughout and
    first waits for the group's overview job.

    Flows do not nest: a modal window (a question, a progress window) runs
    the message loop, which may deliver a timer or a posted command that
    calls another flow; such a call returns at once and does nothing
    (isRunningFlow tells the caller), so two writers never share one storage
    file.

    Threads: message thread only. A long job runs on its own thread while the
    message thread waits in UserPrompts::runJob; the jobs started here never
    touch the workspace's lists. The workspace broadcasts a change after every
    change of what is shown (asynchronously: several broadcasts before the
    message loop runs again reach a listener once), and forwards every change
    broadcast of its groups. Before an analysis or a track's write starts,
    whatever broadcast is pending is delivered at once: the job's window runs
    the message loop, and no listener may read a group the job is writing.
*/
class TarvolinWorkspace : public juce::ChangeBroadcaster,
                          public juce::ChangeListener
{
public:
    /** The main component's controls that show the selected track's knob
        values. The workspace sets them without notifying their listeners. */
    struct Controls
    {
        juce::Slider* focusKnob = nullptr;
        juce::Slider* fineKnob = nullptr;
        juce::Button* bypassButton = nullptr;
        juce::Button* abButton = nullptr;
        juce::Slider* zoomSlider = nullptr;         // set to 0 when a group is closed
        juce::ChangeListener* waveViewer = nullptr; // listens to every group added
    };

    /** Opens the settings file "tarvolin.config" in userFolder, loads the
        recent files, the keyword lists and the folder settings (storing the
        default lists on a first start), and starts the read-ahead thread.
        New groups' working files go into userFolder too. */
    TarvolinWorkspace (UserPrompts& prompts, juce::AudioTransportSource& transport, juce::ThreadPool& threadPool,
                       const Controls& controls, const juce::File& userFolder = getDefaultUserFolder());

    /** Asks nothing and runs no job (once the message loop has ended neither
        would work; the quit flows ask first): detaches the transport, deletes
        the groups left, stores the recent files and writes the settings file. */
    ~TarvolinWorkspace() override;

    /** "Tarvolin" in the user's application data folder (~/.config/Tarvolin). */
    static juce::File getDefaultUserFolder();

    const juce::File& getUserFolder() const noexcept         { return userFolder; }
    juce::PropertiesFile& getPropertiesFile() noexcept       { return *settingsFile; }

    /** The prompts every flow asks through; the browser asks through them too. */
    UserPrompts& getPrompts() const noexcept                 { return prompts; }

    //==============================================================================
    // Group list and selection

    int getNumGroups() const noexcept                        { return (int) groups.size(); }

    /** The group at index, nullptr out of range. */
    Group* getGroup (int index) const noexcept;

    /** The current group; nullptr when there is none. */
    Group* getCurrentGroup() const noexcept                  { return getGroup (currentGroupIndex); }

    /** -1 when no group is current. */
    int getCurrentGroupIndex() const noexcept                { return currentGroupIndex; }

    int indexOfGroup (const Group* group) const noexcept;

    /** The current group's selected track; nullptr when there is none. */
    Track* getSelectedTrack() const;

    /** The current group's selected track index; 0 when there is no current
        group or it has no tracks. */
    int getSelectedTrackIndex() const;

    /** Makes the group at index current and the transport's source, and shows
        its selected track; any other index makes none current and detaches
        the transport. Always broadcasts. */
    void setCurrentGroup (int index);

    /** Selects a track of the group and shows its knob values on the controls
        (0, 0 and off, with A/B disabled, for a track that is not processed),
        without notifying the controls' listeners. */
    void setSelectedTrack (Group* group, int trackIndex, bool broadcast);

    /** Takes the group over and inserts it at insertIndex (-1 appends); it
        becomes current. A group that did not load, or whose storage file is
        already open, is refused and deleted: the result is then nullptr. */
    Group* addGroup (std::unique_ptr<Group> group, int insertIndex = -1);

    /** Deletes the group at index without asking; a saved group's file goes
        to the top of the recent files. Keeps the same group current when
        another one goes. Out of range: only broadcasts. */
    void removeGroup (int index);

    /** Puts the groups in a new order: newOrder lists every group's present
        index once, in the order they are to be shown. The current group stays
        current (and the transport's source), under its new index. Broadcasts;
        false, changing nothing, when newOrder is not such a list. */
    bool reorderGroups (const std::vector<int>& newOrder);

    /** True when an open group works on this file (paths compared in their
        absolute form, exactly). */
    bool isStoragePathOpen (const juce::String& path) const;

    /** The absolute form of a path as the groups store it: quotes and
        surrounding blanks removed, relative paths taken from the working
        folder. Empty for an empty path. */
    static juce::String makeAbsolutePath (const juce::String& path);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // Opening and creating groups

    /** Appends a new empty group with a working file in the user folder and
        makes it current; nullptr when it could not be made. */
    Group* newGroup (bool committed, bool broadcast);

    /** Loads the storage file here on the message thread, adds the group and
        makes it current. nullptr when the file is already open, is missing or
        did not load; then whyNot (when given) says why a file that exists
        was not loaded, in the user's words. */
    Group* openGroup (const juce::String& path, juce::String* whyNot = nullptr);

    /** The same in a progress window ("Loading Group <path>"). Cancel takes
        effect when the load ends (it reads only the trailer and overviews)
        and adds nothing. Tells the user when the file could not be read. */
    Group* openGroupWithProgress (const juce::String& path);

    /** Opens recent file id - recentFilesBaseId, on the message thread; an
        entry that is open does nothing, one that is no readable group file
        is told and stays in the list. */
    void openRecentGroup (int menuItemId);

    /** Adds one item per recent file that exists and is not open (id
        recentFilesBaseId + its index in the list, its file name as text);
        returns how many. */
    int fillRecentFilesMenu (juce::PopupMenu& menu) const;

    static constexpr int recentFilesBaseId = 113;
    static constexpr int maxRecentFiles = 10;

    /** Recent files, newest first. */
    juce::StringArray getRecentFiles() const;

    /** A group read from an existing ".vrk" file, not added: the source of
        tracks to import from it, only read (it takes no lock, so a file open
        in a group still serves). nullptr for any other path. */
    std::unique_ptr<Group> createGroupFromFile (const juce::String& path);

    /** A group with the workspace's read-ahead thread, transport, pool and
        user folder, not added: loaded from path, or new when path is empty.
        A group with readWrite access locks its file; one that did not load
        says why in Group::getOpenRefusalMessage. Safe from a job's thread: it
        uses only what construction fixed. */
    std::unique_ptr<Group> makeGroup (const juce::String& path, Group::Access access = Group::Access::readWrite);

    /** A copy of the source in a new working file, holding its tracks that
        are not removed in the source's display order, with its name and
        selected track, not added. The tracks are copied one importer job
        after another, titled title + " (track: n/N)". A job that does not
        complete deletes the copy and its file: the result is then nullptr
        and failureMessage (when given) says why, empty for a cancel. */
    std::unique_ptr<Group> rebuildGroup (Group* source, const juce::String& title,
                                         juce::String* failureMessage = nullptr);

    /** The group row's "Duplicate": the copy is appended and made current.
        A failed copy is reported; nullptr when there is none. */
    Group* duplicateGroup (int index);

    /** True while a flow that asks the user or runs a job is under way. */
    bool isRunningFlow() const noexcept                      { return flowRunning; }

    //==============================================================================
    // Importing tracks

    /** The paths that name an existing folder, or an existing file with the
        extension wav, aiff, aif, caf or vrk (any letter case), in input order. */
    static juce::StringArray filterImportableFiles (const juce::StringArray& paths);

    /** Turns paths (chosen, dropped, or named on the command line) into
        pending tracks: an audio file becomes one track per channel (at most
        two) in the current group (a new uncommitted group when none is open,
        the first group when none is current); a folder becomes a new
        uncommitted group of its audio files; a ".vrk" file opens as an
        uncommitted group that the files after it join. Asks nothing: what is
        wrong goes into the problem list, shown by commitPendingTracks. */
    void importFiles (const juce::StringArray& paths);

    /** Writes every pending track into its group's storage file (one job per
        track), marks every group committed, shows the collected problems,
        takes out the tracks whose write did not complete, and shows the
        jobs' failures in one warning. */
    void commitPendingTracks();

    /** Takes every pending track out of its group (a drag that left the
        window without a drop). */
    void removePendingTracks();

    /** Copies the source's tracks whose flag in selection is set into the
        target (one "Importing data" job per track; a Cancel stops the rest).
        The source may be a group outside the workspace. */
    void importTracksFromGroup (Group* source, Group* target, const std::vector<bool>& selection);

    /** The audio files directly in a folder ("*.wav", then "*.aif*", then
        "*.caf", matched ignoring case), each pattern's files in name order. */
    static juce::Array<juce::File> findAudioFilesInFolder (const juce::File& folder);

    //==============================================================================
    // Analysing groups

    /** Offers the quick tips the first time (then never again); true to go on. */
    bool showAnalysisTips();

    /** Analyses the current group after the tips, the large-group warning and
        the refusals; a failed analysis is reported, a cancelled one not. */
    void analyseGroupWithChecks();

    /** Analyses every group that needs it and can be analysed, silently
        skipping the others; the last group ends current. */
    void analyseAllGroups();

    static const juce::String quickTipsTitle;
    static const juce::String quickTipsText;

    //==============================================================================
    // Saving and closing groups

    /** True when the group holds a track (removed ones count) and was changed
        or never saved. */
    static bool needsSaving (const Group& group);

    /** Puts the group, without its removed tracks, in place of its storage
        file, at the same position in the list, and makes it current; the old
        group goes. Returns the group to save: the same one when it has no
        removed tracks, the new one after a compaction, nullptr when the
        compaction failed or was cancelled (the user was told; the group and
        its file are as they were). */
    Group* compactGroup (Group* group);

    /** The same, stored at target instead; returns the same group, with
        nothing done, when it has no removed tracks. A target that is another
        open group's storage file, or a folder, is refused with a warning:
        nullptr, as for a failure. */
    Group* compactGroupAs (Group* group, const juce::File& target);

    /** Saves the group at index into its own storage file: compacted, then
        its trailer rewritten. True when it is saved; otherwise the user was
        told and the group and its file are as they were. The group at index
        is current afterwards; its file goes to the top of the recent files. */
    bool saveGroup (int index);

    /** Saves the group at index as target (compacted there, or copied): true
        when it is saved; otherwise the user was told, and the group and its
        files are as they were. The same refusals as compactGroupAs. The
        target goes to the top of the recent files and its folder becomes the
        last viewed folder. */
    bool saveGroupAs (int index, const juce::File& target);

    /** Asks for a file to save a group in ("*.vrk", starting in the last
        viewed folder): a name without the extension vrk gets ".vrk", and
        replacing an existing file of that name is asked first. An empty file
        when the user cancelled. */
    juce::File chooseSaveTarget (const juce::String& title);

    /** Closes the group at index, asking first whether to save it when it
        needs saving ("No to all" is offered when offerNoToAll). False when
        the user cancelled or the save did not complete (the group then stays
        open and current). */
    bool closeGroup (int index, bool offerNoToAll);

    /** Closes every group from the last to the first; false as soon as one
        stays open (the others stay open too). */
    bool closeAllGroups();

    //==============================================================================
    // Track flows

    void selectPreviousTrack();
    void selectNextTrack();

    /** Switches the selected track to its other knob set, shows it, and
        queues the overview refresh; true when set B is now in use. */
    bool toggleABSetup();

    void removeTrackFromGroup (int trackIndex, int groupIndex);

    //==============================================================================
    // Settings

    /** True on the very first start (then stores that the program started). */
    bool isFirstTime();

    /** Only the short- and long-track warnings (codes 8 and 10) can be off. */
    bool isWarningEnabled (int code) const;
    void disableWarning (int code);
    juce::Array<int> getDisabledWarningCodes() const;
    void disableWarnings (const juce::Array<int>& codes);

    /** Shows the collected file problems except the switched-off ones,
        empties the list and switches off what the user ticked. */
    void showCollectedProblems();

    /** The folders the file choosers open at: the stored folder when it is an
        existing absolute folder, else the documents folder (home when that is
        missing). */
    juce::File getLastViewedFolder() const;
    void setLastViewedFolder (const juce::File& folder);
    juce::File getLastViewedImportFolder() const;
    void setLastViewedImportFolder (const juce::File& folder);
    juce::File getLastExportFolder() const;
    void setLastExportFolder (const juce::File& folder);

    /** The folder of the current group's first track's source file. */
    juce::File getDefaultExportFolder() const;

    /** The folder of the first track's source file of the group at index. */
    juce::File getGroupSourceFolder (int groupIndex) const;

    /** The documents folder, or home when there is none. */
    static juce::File getDocumentsFolder();

    static constexpr const char* settingsFileName = "tarvolin.config";
    static constexpr const char* recentFilesKey = "RecentFiles";
    static constexpr const char* firstTimeKey = "FirstTime";
    static constexpr const char* analysisTipsKey = "ANALTIPS";
    static constexpr const char* shortTracksWarningKey = "ShowShortTracksWarning";
    static constexpr const char* longTracksWarningKey = "ShowLongTracksWarning";
    static constexpr const char* lastViewedFolderKey = "LastViewedFolder";
    static constexpr const char* lastViewedImportFolderKey = "LastViewedImportFolder";
    static constexpr const char* lastExportFolderKey = "LastExportFolder";

    /** Written that long after the last change. */
    static constexpr int settingsSaveDelayMs = 3000;

private:
    /** Marks a flow under way for as long as it lives. */
    struct FlowScope
    {
        explicit FlowScope (TarvolinWorkspace& w) : workspace (w)  { workspace.flowRunning = true; }
        ~FlowScope()                                               { workspace.flowRunning = false; }
        TarvolinWorkspace& workspace;
    };

    // The flows' bodies, for flows that call each other.
    void addAudioFile (Group& group, const juce::String& path);
    void removePendingTracksInFlow();
    void analyseGroup (Group& group, juce::StringArray& failures);
    Group* compactGroupInFlow (Group* group);
    Group* compactGroupAsInFlow (Group* group, const juce::File& target);
    std::unique_ptr<Group> rebuildForSaving (Group& group, const juce::String& title);
    bool saveGroupInFlow (int index);
    bool saveGroupAsInFlow (int index, const juce::File& target);
    bool refuseSaveTarget (const Group& group, const juce::File& target);
    bool closeGroupInFlow (int index, bool offerNoToAll);
    Group* storeRebuiltGroup (Group& group, const juce::File& target, const juce::String& title, bool inPlace);
    void replaceGroup (int index, std::unique_ptr<Group> replacement, bool oldFileReplaced, const juce::String& fileName);
    void showFailures (const juce::StringArray& failures);
    void takeOverviewJobsOffPool();
    JobOutcome runJobOnGroups (Job& job);
    void resetZoom();

    void openSettingsFile();
    void loadRecentFiles();
    void loadKeywordsAndFolders();
    void storeRecentFiles();

    void listenTo (Group& group);

    /** Adds an opened or made group: listeners, list, recent files, current. */
    Group* adoptGroup (std::unique_ptr<Group> group, int insertIndex);
    void addToRecentFiles (const Group& group);
    void attachToTransport (Group& group);
    void detachTransport();
    void showKnobValues (const Group& group, bool setAB);
    juce::File getStoredFolder (const char* key) const;
    static juce::File getSourceFolder (const Group* group);

    UserPrompts& prompts;
    juce::AudioTransportSource& transport;
    juce::ThreadPool& threadPool;
    const Controls controls;
    const juce::File userFolder;

    juce::TimeSliceThread readAheadThread { "playbackReadAheadThreadName" };
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    juce::StringArray recentFiles;     // full paths, newest first

    // Declared after the thread: the groups go first.
    std::vector<std::unique_ptr<Group>> groups;
    int currentGroupIndex = -1;
    bool flowRunning = false;
    juce::StringArray unreadableImports;    // told when the import is committed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinWorkspace)
};
