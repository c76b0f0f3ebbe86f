// The "Audio Setup" page on a device manager whose only driver is a test
// type with two fake output devices, and a scripted user.
#include "support/FakeAudioDevices.h"
#include "support/FileSizeLimit.h"
#include "support/MessagePump.h"
#include "support/ScriptedPrompts.h"
#include "support/SettingsTestState.h"
#include "ui/settings/AudioDeviceSetupFile.h"
#include "ui/settings/TarvolinAudioSetup.h"
#include "ui/settings/TarvolinTabbedComponent.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using MessagePump::click;

// References to the fake driver's name and to the output channel names of its two devices, shared
// by every test.
const auto& driverName = TestDeviceManager::driverName;
const auto& channelsA = TestDeviceManager::channelsA;
const auto& channelsB = TestDeviceManager::channelsB;

// Returns the items' texts in list order, so a test can compare a whole list with one expectation.
juce::StringArray itemsOf (juce::ComboBox& list)
{
    juce::StringArray items;

    for (int i = 0; i < list.getNumItems(); ++i)
        items.add (list.getItemText (i));

    return items;
}

// Returns a bit mask with the given bits set; bits ({ 0, 2 }) is binary 101, or 5.
juce::BigInteger bits (std::initializer_list<int> set)
{
    juce::BigInteger result;

    for (auto bit : set)
        result.setBit (bit);

    return result;
}

struct AudioSetupTest : testing::Test
{
    // The parent window starts visible because Save and Cancel hide it, and tests check for that.
    AudioSetupTest()                { window.setVisible (true); }

    // The setup file's path inside the test's own temporary user folder.
    juce::File setupFile() const    { return AudioDeviceSetupFile::getFile (userFolder.getFolder()); }

    std::unique_ptr<TarvolinAudioSetup> makePage (TestDeviceManager& on)
    {
        // The page gets the parent window, the manager under test, the scripted prompts, and the
        // folder it reads and writes the setup file in.
        return std::make_unique<TarvolinAudioSetup> (&window, on.manager, prompts, userFolder.getFolder());
    }

    /** Lets the asynchronous refills and their selections run their course. */
    static void settle()
    {
        // Twenty rounds are run because each delivery can post further messages, such as a refill
        // that then selects an item.
        for (int i = 0; i < 20; ++i)
            MessagePump::deliverPending();
    }

    static void choose (juce::ComboBox& list, const juce::String& text)
    {
        const auto items = itemsOf (list);
        // An ASSERT inside this helper returns only from the helper, so the calling test goes on
        // after a missing item.
        ASSERT_TRUE (items.contains (text)) << text << " is not listed";
        // The notification is synchronous, so the page reacts to the choice before choose returns.
        list.setSelectedItemIndex (items.indexOf (text), juce::sendNotificationSync);
    }

    TemporaryFolder userFolder;
    TestDeviceManager devices;
    ScriptedPrompts prompts;
    juce::Component window;
};

//==============================================================================
TEST_F (AudioSetupTest, TheListsFillWithTheOpenDeviceSelected)
{
    auto page = makePage (devices);
    settle();

    // Without a stored setup the default device opens, with two outputs.
    ASSERT_EQ (devices.openDeviceName(), "Fake A");
    EXPECT_EQ (devices.manager.getCurrentAudioDevice()->getActiveOutputChannels(), bits ({ 0, 1 }));

    EXPECT_EQ (itemsOf (page->getDriverList()), juce::StringArray { driverName });
    EXPECT_EQ (page->getDriverList().getText(), driverName);
    EXPECT_EQ (itemsOf (page->getDeviceList()), juce::StringArray ({ "no device", "Fake A", "Fake B" }));
    EXPECT_EQ (page->getDeviceList().getText(), "Fake A");
    EXPECT_EQ (itemsOf (page->getLeftOutputList()), channelsA);
    EXPECT_EQ (itemsOf (page->getRightOutputList()), channelsA);
    EXPECT_EQ (page->getLeftOutputList().getText(), "A Left");
    EXPECT_EQ (page->getRightOutputList().getText(), "A Right");

    EXPECT_EQ (page->getSavedDeviceType(), driverName);
    EXPECT_EQ (page->getSavedSetup().outputDeviceName, "Fake A");

    // A page opened on a device that is open already: the manager announces
    // no change, and the lists fill all the same.
    auto second = makePage (devices);
    settle();
    EXPECT_EQ (second->getDeviceList().getText(), "Fake A");
    EXPECT_EQ (second->getRightOutputList().getText(), "A Right");

    EXPECT_EQ (page->getDriverList().getTextWhenNothingSelected(), "select driver");
    EXPECT_EQ (page->getDeviceList().getTextWhenNothingSelected(), "select device");
    EXPECT_EQ (page->getLeftOutputList().getTextWhenNothingSelected(), "select channel");

    // Every list shows the same text when it has no choices.
    for (auto* list : { &page->getDriverList(), &page->getDeviceList(), &page->getLeftOutputList(), &page->getRightOutputList() })
        EXPECT_EQ (list->getTextWhenNoChoicesAvailable(), "-n/a-");
}

TEST_F (AudioSetupTest, TheConstructorOpensTheStoredDeviceElseTheDefault)
{
    // A setup stored by a page: Fake B with its third and fourth outputs.
    juce::String storedB;
    {
        // The earlier manager lives only inside this block, so its device is closed before the
        // cases run.
        TestDeviceManager earlier;
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Fake B";
        setup.useDefaultOutputChannels = false;
        setup.useDefaultInputChannels = false;
        setup.outputChannels = bits ({ 2, 3 });
        // The manager opens no inputs and two outputs, with no saved state.
        earlier.manager.initialise (0, 2, nullptr, false);
        // An empty error string means the setup was applied.
        ASSERT_EQ (earlier.manager.setAudioDeviceSetup (setup, true), "");
        // The stored text is the XML state the framework writes itself, as the page would store
        // it.
        storedB = earlier.manager.createStateXml()->toString();
    }

    // The same setup with one number changed. Numbers the framework's parser
    // cannot take (an exponent past an int overflowed it) or that no device
    // has count as no stored setup; the sanitizers would stop this test had
    // the framework been handed one.
    auto storedBWith = [&storedB] (const char* attribute, const char* value)
    {
        // Each variant parses the original text again, so the changes do not build up on one
        // another.
        auto state = juce::parseXML (storedB);
        state->setAttribute (attribute, value);
        return state->toString();
    };

    const auto hugeExponent = storedBWith ("audioDeviceRate", "44100e9999999999");
    const auto notANumber = storedBWith ("audioDeviceRate", "nan");
    const auto negativeRate = storedBWith ("audioDeviceRate", "-44100.0");
    const auto hugeBufferSize = storedBWith ("audioDeviceBufferSize", "99999999999");
    const auto signedMask = storedBWith ("audioDeviceOutChans", "-1100");
    // A valid change, used to check that an altered buffer size still restores Fake B.
    const auto storedBufferSize = storedBWith ("audioDeviceBufferSize", "256");

    struct Case { const char* name; const char* content; juce::String device; juce::BigInteger outputs; };
    // Readable setups open Fake B with outputs {2, 3}. Missing, empty, unparsable or out-of-range
    // setups fall back to Fake A with outputs {0, 1}.
    const Case cases[] = {
        { "no file",                       nullptr,                       "Fake A", bits ({ 0, 1 }) },
        { "empty file",                    "",                            "Fake A", bits ({ 0, 1 }) },
        { "not XML",                       "DEVICESETUP <<",              "Fake A", bits ({ 0, 1 }) },
        { "stored device",                 storedB.toRawUTF8(),           "Fake B", bits ({ 2, 3 }) },
        { "stored buffer size",            storedBufferSize.toRawUTF8(),  "Fake B", bits ({ 2, 3 }) },
        { "rate with a huge exponent",     hugeExponent.toRawUTF8(),      "Fake A", bits ({ 0, 1 }) },
        { "rate not a number",             notANumber.toRawUTF8(),        "Fake A", bits ({ 0, 1 }) },
        { "negative rate",                 negativeRate.toRawUTF8(),      "Fake A", bits ({ 0, 1 }) },
        { "huge buffer size",              hugeBufferSize.toRawUTF8(),    "Fake A", bits ({ 0, 1 }) },
        { "channel mask with a sign",      signedMask.toRawUTF8(),        "Fake A", bits ({ 0, 1 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts with no file from the previous case.
        setupFile().deleteFile();

        if (c.content != nullptr)
        {
            ASSERT_TRUE (setupFile().replaceWithText (c.content));
        }

        // A fresh manager for each case, so nothing opened in an earlier case is still open.
        TestDeviceManager fresh;
        auto page = makePage (fresh);
        // No settle is run first, so the constructor itself must open the device.
        ASSERT_EQ (fresh.openDeviceName(), c.device);
        EXPECT_EQ (fresh.manager.getCurrentAudioDevice()->getActiveOutputChannels(), c.outputs);
        EXPECT_EQ (page->getSavedDeviceType(), driverName);

        // Without a file the restore point holds no device: the default opens again.
        EXPECT_EQ (page->getSavedSetup().outputDeviceName, c.content == nullptr ? juce::String() : c.device);
    }
}

TEST_F (AudioSetupTest, NoDeviceChangesNothingAndEmptiesTheOutputLists)
{
    auto page = makePage (devices);
    settle();
    auto* device = devices.manager.getCurrentAudioDevice();

    // Choosing "no device" must leave the open device and its channels exactly as they were.
    page->getDeviceList().setSelectedId (TarvolinAudioSetup::noDeviceId, juce::sendNotificationSync);
    settle();

    EXPECT_EQ (devices.manager.getCurrentAudioDevice(), device);
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getActiveOutputChannels(), bits ({ 0, 1 }));
    EXPECT_EQ (page->getDeviceList().getText(), "no device");
    EXPECT_EQ (page->getLeftOutputList().getNumItems(), 0);
    EXPECT_EQ (page->getRightOutputList().getNumItems(), 0);
}

TEST_F (AudioSetupTest, TheChosenOutputChannelsAreApplied)
{
    auto page = makePage (devices);
    settle();

    // -1: nothing chosen in that list.
    struct Case { const char* name; int left, right; juce::BigInteger outputs; };
    // The outputs are the chosen indices combined: left 2 and right 1 give bits {1, 2}, and the
    // same channel twice sets one bit.
    const Case cases[] = {
        { "two channels",          0,  2, bits ({ 0, 2 }) },
        { "right before left",     2,  1, bits ({ 1, 2 }) },
        { "the same channel twice", 1, 1, bits ({ 1 }) },
        { "only the right",        -1, 2, bits ({ 2 }) },
        { "none",                  -1, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The lists are changed without notification, so nothing is applied until applySelection
        // runs.
        page->getLeftOutputList().setSelectedItemIndex (c.left, juce::dontSendNotification);
        page->getRightOutputList().setSelectedItemIndex (c.right, juce::dontSendNotification);

        page->applySelection();

        EXPECT_EQ (devices.manager.getAudioDeviceSetup().outputChannels, c.outputs);
        // After applySelection the outputs must always be explicit, never the default set, even
        // when none are chosen.
        EXPECT_FALSE (devices.manager.getAudioDeviceSetup().useDefaultOutputChannels);

        // The device's active channels are compared only when at least one channel was chosen.
        if (! c.outputs.isZero())
        {
            EXPECT_EQ (devices.manager.getCurrentAudioDevice()->getActiveOutputChannels(), c.outputs);
        }

        EXPECT_TRUE (prompts.getQuestions().empty());
    }
}

TEST_F (AudioSetupTest, AnotherDeviceThenCancelReopensTheFirst)
{
    auto page = makePage (devices);
    settle();

    // Choosing the device opens it at once, before any messages are delivered.
    choose (page->getDeviceList(), "Fake B");
    EXPECT_EQ (devices.openDeviceName(), "Fake B");
    EXPECT_EQ (devices.manager.getAudioDeviceSetup().inputDeviceName, "") << "no inputs are opened";
    settle();
    EXPECT_EQ (page->getDeviceList().getText(), "Fake B");
    EXPECT_EQ (itemsOf (page->getLeftOutputList()), channelsB);
    EXPECT_EQ (page->getSavedSetup().outputDeviceName, "Fake A") << "a choice is not a restore point";

    // Cancel must hide the window, reopen the device that was open before, and store nothing.
    click (page->getCancelButton());

    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (devices.openDeviceName(), "Fake A");
    EXPECT_EQ (devices.manager.getCurrentAudioDevice()->getActiveOutputChannels(), bits ({ 0, 1 }));
    EXPECT_FALSE (setupFile().exists()) << "Cancel stores nothing";
}

TEST_F (AudioSetupTest, AbbreviationsSetupRevertsAnUnsavedChoiceAndFolderSetupKeepsIt)
{
    SettingsTestState settings;
    // The tabbed component builds its own Audio Setup page on the shared manager.
    TarvolinTabbedComponent tabs (devices.manager, settings.getSettingsFile(), prompts, userFolder.getFolder());
    settle();

    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Audio Setup", "Abbreviations Setup", "Folder Setup" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);

    auto& page = tabs.getAudioSetup();
    choose (page.getDeviceList(), "Fake B");
    ASSERT_EQ (devices.openDeviceName(), "Fake B");

    // Switching to Folder Setup (index 2) and back keeps the unsaved choice; switching to
    // Abbreviations Setup (index 1) reopens Fake A.
    tabs.setCurrentTabIndex (2);
    EXPECT_EQ (devices.openDeviceName(), "Fake B");

    tabs.setCurrentTabIndex (0);
    EXPECT_EQ (devices.openDeviceName(), "Fake B");

    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (devices.openDeviceName(), "Fake A");

    EXPECT_TRUE (tabs.restoreAudioDevice());
}

TEST_F (AudioSetupTest, AnOpenErrorShowsDeviceErrorWithTheDevicesText)
{
    auto page = makePage (devices);
    settle();

    const juce::String error ("Fake B is used by another program.");
    // The fake driver will fail to open Fake B and give this text as the error.
    devices.fakeType->setOpenError ("Fake B", error);
    choose (page->getDeviceList(), "Fake B");

    // The error must be shown as exactly one question with a single OK button.
    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    const auto& question = prompts.getQuestions().front().question;
    EXPECT_EQ (question.title, "Device error");
    EXPECT_EQ (question.message, error);
    ASSERT_EQ (question.buttons.size(), 1u);
    EXPECT_EQ (question.buttons.front().text, "OK");

    settle();
    // The window stays open after the error, so the user can choose again.
    EXPECT_TRUE (window.isVisible());

    // Cancel goes back to the device that was open.
    click (page->getCancelButton());
    EXPECT_EQ (devices.openDeviceName(), "Fake A");
}

TEST_F (AudioSetupTest, SaveWritesADeviceSetupThatAFreshManagerRestores)
{
    {
        // The page lives inside this block, so it is destroyed before the file is read and the
        // next start is simulated.
        auto page = makePage (devices);
        settle();
        choose (page->getDeviceList(), "Fake B");
        settle();
        // Left index 3 and right index 1 give outputs {1, 3}.
        page->getLeftOutputList().setSelectedItemIndex (3, juce::dontSendNotification);
        page->getRightOutputList().setSelectedItemIndex (1, juce::dontSendNotification);

        click (page->getSaveButton());

        EXPECT_FALSE (window.isVisible());
        EXPECT_EQ (page->getSavedSetup().outputDeviceName, "Fake B") << "Save is the new restore point";
        EXPECT_EQ (page->getSavedSetup().outputChannels, bits ({ 1, 3 }));
    }

    // The file must hold the manager's own DEVICESETUP state, naming the driver and the device.
    const auto state = juce::XmlDocument::parse (setupFile());
    ASSERT_NE (state, nullptr);
    EXPECT_TRUE (state->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (state->getStringAttribute ("deviceType"), driverName);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Fake B");
    // Exactly one entry is in the folder, so no temporary or backup file is left beside the setup
    // file.
    EXPECT_EQ (userFolder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing is left beside it";

    // The next start.
    TestDeviceManager nextStart;
    // The window is shown again because Save hid it.
    window.setVisible (true);
    auto page = makePage (nextStart);
    // No settle is run first, so the constructor itself must restore Fake B with its saved
    // outputs.
    ASSERT_EQ (nextStart.openDeviceName(), "Fake B");
    EXPECT_EQ (nextStart.manager.getCurrentAudioDevice()->getActiveOutputChannels(), bits ({ 1, 3 }));
    EXPECT_TRUE (page->restoreAudioDevice());
    EXPECT_EQ (nextStart.openDeviceName(), "Fake B");
}

TEST_F (AudioSetupTest, AFailedSaveKeepsTheStoredDeviceAndSaysSo)
{
    auto page = makePage (devices);
    settle();
    // The first save stores Fake A, which the failed save must leave in place.
    click (page->getSaveButton());
    const auto stored = setupFile().loadFileAsString();
    ASSERT_TRUE (stored.contains ("Fake A"));

    // The window is shown again because the first Save hid it.
    window.setVisible (true);
    choose (page->getDeviceList(), "Fake B");
    settle();

    {
        // As on a full disk.
        FileSizeLimit limit (16);
        // The save runs while the size limit is in force; the limit ends when the block closes.
        click (page->getSaveButton());
    }

    // The stored file is unchanged, and no partial file is left next to it.
    EXPECT_EQ (setupFile().loadFileAsString(), stored);
    EXPECT_EQ (userFolder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    ASSERT_EQ (prompts.getQuestions().size(), 1u);
    EXPECT_EQ (prompts.getQuestions().front().question.title, "Warning");
    // The warning's message names the full path of the setup file.
    EXPECT_TRUE (prompts.getQuestions().front().question.message.contains (setupFile().getFullPathName()));
}

TEST (AudioDeviceSetupFile, NoStateGivesAnEmptyFileThatOpensTheDefault)
{
    TemporaryFolder folder;
    const auto file = AudioDeviceSetupFile::getFile (folder.getFolder());
    EXPECT_EQ (file.getFileName(), "AudioDeviceSetup.config");

    // The file holds content first, so the next write can be seen to empty it.
    ASSERT_TRUE (file.replaceWithText ("<DEVICESETUP deviceType=\"x\"/>"));
    // With a null state the file is kept and truncated to zero bytes rather than deleted.
    ASSERT_TRUE (AudioDeviceSetupFile::write (file, nullptr));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    // An empty file reads back as no state.
    EXPECT_EQ (AudioDeviceSetupFile::read (file), nullptr);

    // Written in UTF-8, names as they are.
    juce::XmlElement state ("DEVICESETUP");
    // A device name with multi-byte UTF-8 characters must come back unchanged after writing and
    // reading.
    state.setAttribute ("audioOutputDeviceName", juce::CharPointer_UTF8 ("Sch\xc3\xb6ps \xe2\x80\x93 USB"));
    ASSERT_TRUE (AudioDeviceSetupFile::write (file, &state));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto back = AudioDeviceSetupFile::read (file);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getStringAttribute ("audioOutputDeviceName"), state.getStringAttribute ("audioOutputDeviceName"));
}

TEST (AudioDeviceSetupFile, TextTheParserCannotTakeGivesNoState)
{
    TemporaryFolder folder;
    const auto file = AudioDeviceSetupFile::getFile (folder.getFolder());

    // Bytes that are not UTF-8 (the parser read past them), and an instruction
    // inside an element followed by text (it looped for ever).
    for (const std::string& content : { std::string ("<DEVICESETUP audioOutputDeviceName=\"a\xbb\xfa\"/>"),
                                       std::string ("<DEVICESETUP><?x?>text</DEVICESETUP>") })
    {
        SCOPED_TRACE (content);
        // replaceWithData writes the raw bytes, so the invalid sequences reach the file exactly as
        // given.
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
        // Each content must read as no state.
        EXPECT_EQ (AudioDeviceSetupFile::read (file), nullptr);
    }
}
}
