/*
 * Builds the analysis job around a GroupAnalysis, and works out and tests the folder its files go
 * into. The folder comes from the temporary-files setting, falling back to the user's
 * application-data folder. checkAnalysisFolder proves the folder usable by creating and deleting a
 * file in it.
 */
#include "workspace/TarvolinProcess.h"
#include "engine/files/FilePaths.h"
#include "engine/storage/RandomName.h"
#include "workspace/TarvolinSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TarvolinProcess::TarvolinProcess (Group& group, int numThreads)
    : title ("Analyzing " + group.getName()),
      analysis (group, getAnalysisFolder (TarvolinSettings::getInstance()), numThreads)
{
}

TarvolinProcess::~TarvolinProcess() = default;

juce::String TarvolinProcess::getFailureMessage() const
{
    if (! hasFailed())
        return {};

    return "Analyze seems to have failed. Please try again. If the problem persists contact us.";
}

juce::File TarvolinProcess::getAnalysisFolder (const TarvolinSettings& settings)
{
    const auto path = settings.getPath (TarvolinSettings::Field::tempFileLocation);

    // A folder stored as an empty text names no folder: the default is used.
    const auto base = settings.isUnset (TarvolinSettings::Field::tempFileLocation) || path.isEmpty()
                          ? juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          : fileFromPath (path);

    // A set path P gives P's child named Tarvolin; the folder itself is not made here.
    return base.getChildFile ("Tarvolin");
}

juce::String TarvolinProcess::checkAnalysisFolder (const juce::File& folder)
{
    if (folder.createDirectory().wasOk())
    {
        // Only a file made there tells: the folder's modes mean nothing to
        // root, and a drive may be mounted read-only.
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const auto probe = folder.getChildFile (makeRandomName());
            // O_EXCL makes the open fail rather than reuse an existing file of the same name, and
            // O_CLOEXEC keeps the descriptor out of any child process.
            const auto fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

            if (fd >= 0)
            {
                ::close (fd);
                probe.deleteFile();
                return {};
            }

            // Only a name clash is worth another random name, up to ten tries in all; any other
            // error means the folder cannot be written.
            if (errno != EEXIST)
                break;
        }
    }

    return "Analyze cannot write its files in the folder " + folder.getFullPathName()
           + ". Please choose another location for temporary files on the Folder Setup page of the Settings.";
}
