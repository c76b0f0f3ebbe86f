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

    Made, written and destroyed by one thread.
*/
class ReplacementFile
{
public:
    /** Creates the hidden temporary beside target. */
    explicit ReplacementFile (const juce::File& target);
    ~ReplacementFile();

    /** False when the temporary could not be created (see getErrorNumber). */
    bool isValid() const noexcept                   { return lock != nullptr; }

    /** The temporary, to be written. */
    const juce::File& getFile() const noexcept      { return temporary; }
    const juce::File& getTarget() const noexcept    { return target; }

    /** Syncs the finished temporary and renames it over the target, then syncs
        the folder. On failure the target is as it was and the temporary is
        kept until this object goes. A folder at the target is refused. */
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
    juce::File target, temporary;
    std::unique_ptr<AdvisoryFileLock> lock;
    bool placed = false;
    int errorNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (ReplacementFile)
};
