// One running program per user: the claim, the listener, and the real
// program started a second time handing its files over.
#include "ProgramProcess.h"

#include "app/InstanceHandOver.h"
#include "app/SingleInstance.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Bundles what SingleInstance::claim reports: the object, the outcome and any error text. The
    // outcome starts as failed until claim sets it.
    struct Claimed
    {
        std::unique_ptr<SingleInstance> instance;
        SingleInstance::Claim claim = SingleInstance::Claim::failed;
        juce::String error;
    };

    Claimed claimIn (const juce::File& userFolder)
    {
        Claimed result;
        result.instance = SingleInstance::claim (userFolder, result.claim, result.error);
        return result;
    }

    /** Waits for the listener to have queued this many requests, taking them. */
    std::vector<juce::StringArray> takeRequests (SingleInstance& instance, int count, int timeoutMs = 20000)
    {
        std::vector<juce::StringArray> requests;
        // The deadline is measured on the millisecond counter; for example, a counter at 500 with
        // 20000 ms gives 20500.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while ((int) requests.size() < count && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::StringArray paths;

            // While nothing is queued, it sleeps 10 ms and tries again; on a timeout fewer than
            // count requests come back, so callers assert the size.
            if (instance.takeNextRequest (paths))
                requests.push_back (paths);
            else
                juce::Thread::sleep (10);
        }

        return requests;
    }

    /** A user folder below a temporary HOME, as the program finds it. */
    struct Home
    {
        TemporaryFolder temp;
        // temp is declared first, so it already exists when userFolder is built from it.
        juce::File userFolder = temp.getChildFile (".config").getChildFile ("Tarvolin");
    };
}

TEST (SingleInstance, OneClaimPerUserFolderAndAnotherHomeStaysApart)
{
    Home home, otherHome;

    auto first = claimIn (home.userFolder);
    ASSERT_EQ (first.claim, SingleInstance::Claim::first) << first.error;

    struct stat info {};
    ASSERT_EQ (::stat (InstanceHandOver::getInstanceFolder (home.userFolder).getFullPathName().toRawUTF8(), &info), 0);
    // The instance folder must be readable and writable by its owner only.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A second claim on a folder that is already held is refused, while another home can be
    // claimed at the same time.
    EXPECT_EQ (claimIn (home.userFolder).claim, SingleInstance::Claim::heldByAnother);
    EXPECT_EQ (claimIn (otherHome.userFolder).claim, SingleInstance::Claim::first);

    // Released with the object: the next start is the first again.
    first.instance.reset();
    EXPECT_EQ (claimIn (home.userFolder).claim, SingleInstance::Claim::first);
}

TEST (SingleInstance, AStaleSocketOrNoListenerLeavesTheNextStartTheFirst)
{
    Home home;
    juce::String error;
    // The folder is prepared without claiming, so send can be tried with nobody listening.
    ASSERT_TRUE (InstanceHandOver::prepareInstanceFolder (home.userFolder, error)) << error;

    // Nobody listens: nothing to hand over to.
    EXPECT_EQ (InstanceHandOver::send (home.userFolder, { "/a.wav" }, 1000), InstanceHandOver::Result::noListener);

    // A socket left by an instance that died.
    {
        const int stale = ::socket (AF_UNIX, SOCK_STREAM, 0);
        socklen_t length = 0;
        const auto address = InstanceHandOver::makeAddress (InstanceHandOver::getSocketFile (home.userFolder), -1, length);
        // Binding creates the socket file, and closing the socket leaves the file behind with no
        // listener.
        ASSERT_EQ (::bind (stale, reinterpret_cast<const sockaddr*> (&address), length), 0);
        ::close (stale);
    }

    ASSERT_TRUE (InstanceHandOver::getSocketFile (home.userFolder).exists());
    EXPECT_EQ (InstanceHandOver::send (home.userFolder, { "/a.wav" }, 1000), InstanceHandOver::Result::noListener);

    // The leftover socket file does not stop the claim.
    auto first = claimIn (home.userFolder);
    ASSERT_EQ (first.claim, SingleInstance::Claim::first) << first.error;
    first.instance->startListening();

    // A path containing a space must come through unchanged.
    EXPECT_EQ (InstanceHandOver::send (home.userFolder, { "/a.wav", "/b c.vrk" }, 5000),
               InstanceHandOver::Result::delivered);

    const auto requests = takeRequests (*first.instance, 1);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0], juce::StringArray ({ "/a.wav", "/b c.vrk" }));
}

TEST (SingleInstance, RequestsThatAreNoneAreDroppedUnanswered)
{
    juce::StringArray paths;
    // Bytes that are not an encoded request are rejected.
    EXPECT_FALSE (InstanceHandOver::decodeRequest (juce::MemoryBlock ("hello", 5), paths));

    // An empty path and a non-ASCII path must both survive encoding and decoding.
    auto request = InstanceHandOver::encodeRequest (juce::StringArray (juce::String ("/a"), juce::String(), juce::String::fromUTF8 ("/\xc3\xa9")));
    ASSERT_TRUE (InstanceHandOver::decodeRequest (request, paths));
    EXPECT_EQ (paths, juce::StringArray (juce::String ("/a"), juce::String(), juce::String::fromUTF8 ("/\xc3\xa9")));

    // Cut in the middle of a path.
    request.setSize (request.getSize() - 1);
    EXPECT_FALSE (InstanceHandOver::decodeRequest (request, paths));
}

//==============================================================================
class SecondStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ProgramProcess::getProgram().existsAsFile());

        // The claim is held inside the test process, so the spawned program finds the folder taken
        // and acts as a second start.
        first = claimIn (home.userFolder);
        ASSERT_EQ (first.claim, SingleInstance::Claim::first) << first.error;

        // This working folder differs from HOME, so relative arguments are resolved against it.
        elsewhere = home.temp.getChildFile ("somewhere else");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    }

    std::unique_ptr<ProgramProcess> start (const juce::StringArray& arguments, int index = 0)
    {
        // The child's HOME is the same temporary folder, so it finds the claimed user folder; the
        // index gives each start its own error file.
        return std::make_unique<ProgramProcess> (arguments, elsewhere, home.temp.getFolder(),
                                                 home.temp.getChildFile ("errors" + juce::String (index) + ".txt"));
    }

    Home home;
    Claimed first;
    juce::File elsewhere;
};

TEST_F (SecondStart, HandsItsPathsOverMadeAbsoluteInItsOwnFolder)
{
    first.instance->startListening();

    auto program = start ({ "kick.wav", "sub/a b.wav", "say \"hi\".vrk", "/abs/snare.wav" });
    ASSERT_TRUE (program->started());
    EXPECT_EQ (program->waitForExit (60000), 0) << program->readErrors();

    const auto requests = takeRequests (*first.instance, 1);
    ASSERT_EQ (requests.size(), 1u);

    const auto base = elsewhere.getFullPathName();
    // Relative paths are joined to the child's working folder, and the absolute path passes
    // through unchanged.
    EXPECT_EQ (requests[0], juce::StringArray (base + "/kick.wav", base + "/sub/a b.wav", base + "/say \"hi\".vrk",
                                               juce::String ("/abs/snare.wav")));
}

TEST_F (SecondStart, FiveStartsAtOnceAreAllHeard)
{
    first.instance->startListening();

    std::vector<std::unique_ptr<ProgramProcess>> programs;

    for (int i = 0; i < 5; ++i)
        programs.push_back (start ({ "take" + juce::String (i) + ".wav" }, i));

    for (auto& program : programs)
        EXPECT_EQ (program->waitForExit (60000), 0) << program->readErrors();

    // Each start sends its own request, and they arrive in no fixed order, hence the sort below.
    auto requests = takeRequests (*first.instance, 5);
    ASSERT_EQ (requests.size(), 5u);

    juce::StringArray received;

    for (const auto& request : requests)
        received.addArray (request);

    // Sorted case-sensitively, take0.wav to take4.wav line up with i.
    received.sort (false);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (received[i], elsewhere.getChildFile ("take" + juce::String (i) + ".wav").getFullPathName());
}

TEST_F (SecondStart, WithNoAnswerItSaysSoAndFails)
{
    // The first instance holds the lock and the socket but takes nothing in.
    auto program = start ({ "kick.wav" });
    const auto exitCode = program->waitForExit (60000);

    EXPECT_NE (exitCode, 0);
    // -1 would mean the child was still running or was ended by a signal, so this checks that it
    // exited on its own with an error code.
    EXPECT_NE (exitCode, -1);
    EXPECT_TRUE (program->readErrors().contains ("not opened")) << program->readErrors();
}
