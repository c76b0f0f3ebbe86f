// What every job's progress window shows: its title, and a Cancel button or not.
#include "engine/model/Group.h"
#include "support/StorageTestFiles.h"
#include "support/TemporaryFolder.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/ExportTrackThread.h"
#include "workspace/GroupVRKImporter.h"
#include "workspace/GroupVRKWriter.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

#include <gtest/gtest.h>

namespace
{
// Builds one of each job over a one-track group and checks the title it shows and whether it
// offers Cancel.
TEST (JobWindows, TitlesAndCancelButtons)
{
    TemporaryFolder temp;
    juce::TimeSliceThread thread { "read-ahead test" };
    // A group with an empty path, working in the temporary folder; the writer and importer are
    // given this same group on both sides.
    Group group ("", thread, nullptr, nullptr, temp.getFolder());
    auto track = StorageTestFiles::makeTrack ("/drums/kick.wav", 20000, false, 0);
    // The reference stays valid after the move because the group now owns the same track object.
    auto& kick = *track;
    group.insertTrack (std::move (track), DrumType::kick, 1);
    const auto target = temp.getChildFile ("Session.vrk");

    GroupVRKWriter writer (group, kick);
    GroupVRKImporter importer (group, group, 0, "Importing data");
    SaveTrackThread save (group);
    SaveAsTrackThread saveAs (group, juce::File (group.getStoragePath()), target);
    ExportTrackThread exportTrack ("/exports", &group, 0);
    ExportGroupThread exportGroup ("/exports", &group);

    // Holds references to the jobs above, which live until the end of the test.
    struct Case { const Job& job; juce::String title; bool canCancel; };
    // Only saving a track in place offers no Cancel; every other job here can be cancelled.
    const Case cases[] = {
        { writer,      "Calculating Waveforms for /drums/kick.wav",       true },
        { importer,    "Importing data",                                  true },
        { save,        "Saving Track " + group.getStoragePath(),          false },
        { saveAs,      "Saving Track " + target.getFullPathName(),        true },
        { exportTrack, "Exporting Track to folder /exports",              true },
        { exportGroup, "Exporting Group to folder /exports",              true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.job.getTitle(), c.title);
        // The expected title is printed on failure to tell which job it was.
        EXPECT_EQ (c.job.canCancel(), c.canCancel) << c.title;
    }
}
}
