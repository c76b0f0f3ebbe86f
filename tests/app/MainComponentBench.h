#pragma once

#include "ShellTestBench.h"

#include "support/MessagePump.h"
#include "support/ModalHelpers.h"
#include "support/StorageTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/**
    The main component on the desktop (so it has a window of its own, whose
    peer takes drags), with the questions scripted and every command it
    performs recorded. Commands in `swallowed` are recorded and not
    performed, for tests of what invokes them rather than of what they do.
*/
class RecordingMainComponent : public TarvolinMainComponent
{
public:
    RecordingMainComponent (UserPrompts& scriptedPrompts, juce::Array<juce::CommandID> commandsToSwallow)
        : TarvolinMainComponent (&scriptedPrompts), swallowed (std::move (commandsToSwallow))
    {
    }

    bool perform (const InvocationInfo& info) override
    {
        performed.push_back (info.commandID);

        if (swallowed.contains (info.commandID))
            return true;

        return TarvolinMainComponent::perform (info);
    }

    int countPerformed (juce::CommandID id) const
    {
        return (int) std::count (performed.begin(), performed.end(), id);
    }

    std::vector<juce::CommandID> performed;
    juce::Array<juce::CommandID> swallowed;
};

class MainComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! ModalHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
    }

    RecordingMainComponent& makeMain (juce::Array<juce::CommandID> swallowed = {})
    {
        main = std::make_unique<RecordingMainComponent> (bench->prompts, std::move (swallowed));
        main->addToDesktop (0);
        main->setVisible (true);
        MessagePump::deliverPending();
        return *main;
    }

    template <typename Type>
    Type& child (const char* memberName)
    {
        auto* found = dynamic_cast<Type*> (main->findChildByMemberName (memberName));

        if (found == nullptr)
            throw std::runtime_error (std::string ("no child ") + memberName);

        return *found;
    }

    TarvolinWorkspace& workspace()      { return main->getWorkspace(); }

    /** A saved, analysed group "Kit": track 0 "kick.wav" processed, track 1
        "snare.wav" not; unprocessedTag chooses the second track's stored
        values (9 gives samples near full scale). */
    juce::File writeMixedGroup (int unprocessedTag = 2, juce::int64 length = 100000)
    {
        const auto file = bench->home.getChildFile ("Kit.vrk");
        auto processed = StorageTestFiles::makeTrack (bench->home.getChildFile ("kick.wav").getFullPathName(), length, true, 1);
        auto plain = StorageTestFiles::makeTrack (bench->home.getChildFile ("snare.wav").getFullPathName(), length, false,
                                                  unprocessedTag);
        EXPECT_TRUE (StorageTestFiles::writeGroupFile (file, { processed.get(), plain.get() }, "Kit", { 0, 1 }, true));
        return file;
    }

    Group& openMixedGroup (int unprocessedTag = 2)
    {
        auto* group = workspace().openGroup (writeMixedGroup (unprocessedTag).getFullPathName());

        if (group == nullptr)
            throw std::runtime_error ("the group did not open");

        MessagePump::deliverPending();
        return *group;
    }

    // Declared first: the component asks through its prompts until it goes.
    std::unique_ptr<ShellTestBench> bench = std::make_unique<ShellTestBench>();
    std::unique_ptr<RecordingMainComponent> main;
};
