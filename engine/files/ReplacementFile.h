#pragma once

#include "engine/files/AdvisoryFileLock.h"

#include <juce_core/juce_core.h>
#include <memory>

/**
    A new file written beside the one it is to replace, which takes the
    target's place in one rename once it is complete: until then the target
    stays as it was, whatever happens to this program.

    The temporary is hidden and named after its target (".NAME.tarvolin-
    xxxxxxxx.tmp"), and locked while it is written, so that a leftover of a run
    that ended can be told from one being written and removed the next time
    the program works on that target (removeLeftovers). It is deleted with this
    object unless it took the target's place.

    A replacement is the target's new version, not a new file: it takes the
    target's permissions and, where the user may give it, its group. A target
    that the user may not write is refused as a change in place would refuse
    it, although the rename needs only the folder's permission.

    Made, written and destroyed by one thread.
*/
class ReplacementFile
{
public:
    /** Creates the hidden temporary beside target, unless target is a file
        the user may not write. */
    explicit ReplacementFile (const juce::File& target);
    ~ReplacementFile();

    /** False when the temporary could not be created (see getErrorNumber) or
        the target is write-protected. */
    bool isValid() const noexcept                   { return lock != nullptr; }

    /** True when the target is a file the user may not write (getErrorNumber
        says why): nothing was created. */
    bool isTargetWriteProtected() const noexcept    { return targetWriteProtected; }

    /** The temporary, to be written. */
    const juce::File& getFile() const noexcept      { return temporary; }
    const juce::File& getTarget() const noexcept    { return target; }

    /** Gives the finished temporary the target's permissions and group (a
        group the user may not give is left as it is), syncs it and renames it
        over the target, then syncs the folder. On failure the target is as it
        was and the temporary is kept until this object goes. A folder at the
        target is refused. */
    bool replaceTarget();

    /** After replaceTarget: the lock, now on the target, for whoever works on it next. */
    std::unique_ptr<AdvisoryFileLock> takeLock()    { return std::move (lock); }

    /** The error number of the last failure (creating, syncing or renaming). */
    int getErrorNumber() const noexcept             { return errorNumber; }

    /** Removes the temporaries of target that no one is writing any more. */
    static void removeLeftovers (const juce::File& target);

    /** True when name is that of a temporary of a file named targetName. */
    static bool isTemporaryName (const juce::String& name, const juce::String& targetName);

private:
    bool takeTargetsPermissions();

    juce::File target, temporary;
    std::unique_ptr<AdvisoryFileLock> lock;
    bool placed = false, targetWriteProtected = false;
    int errorNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (ReplacementFile)
};
