// The "Audio Setup" page on the JACK server of the device tests: what
// "AudioDeviceSetup.config" names is what the page opens.
#include "support/FakeAudioDevices.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryFolder.h"
#include "ui/settings/AudioDeviceSetupFile.h"
#include "ui/settings/TarvolinAudioSetup.h"

#include <gtest/gtest.h>

namespace
{
struct AudioSetupDeviceTest : testing::Test
{
    /** Stores a setup as a page's Save does. */
    void storeSetup (const juce::String& deviceName, const juce::String& outputChannels,
                     const juce::String& deviceType = "JACK")
    {
        juce::XmlElement state ("DEVICESETUP");
        state.setAttribute ("deviceType", deviceType);
        state.setAttribute ("audioOutputDeviceName", deviceName);
        state.setAttribute ("audioInputDeviceName", "");
        state.setAttribute ("audioDeviceRate", 44100.0);
        state.setAttribute ("audioDeviceInChans", "0");
        state.setAttribute ("audioDeviceOutChans", outputChannels);
        ASSERT_TRUE (AudioDeviceSetupFile::write (AudioDeviceSetupFile::getFile (userFolder.getFolder()), &state));
    }

    TemporaryFolder userFolder;
    juce::AudioDeviceManager manager;
    ScriptedPrompts prompts;
    juce::Component window;
};

TEST_F (AudioSetupDeviceTest, TheConstructorOpensTheStoredJackDevice)
{
    // Only the second output: the default would open both.
    storeSetup ("system", "10");

    TarvolinAudioSetup page (&window, manager, prompts, userFolder.getFolder());

    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "system");
    EXPECT_EQ (device->getActiveOutputChannels().toInteger(), 0b10);
    EXPECT_EQ (device->getActiveInputChannels().toInteger(), 0);
    EXPECT_EQ (page.getSavedDeviceType(), "JACK");

    EXPECT_TRUE (page.restoreAudioDevice());
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveOutputChannels().toInteger(), 0b10);
}

TEST_F (AudioSetupDeviceTest, AStoredNameTheServerDoesNotHaveOpensItsDefaultDevice)
{
    storeSetup ("Tarvolin Test Missing Interface", "11");

    TarvolinAudioSetup page (&window, manager, prompts, userFolder.getFolder());

    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "system");

    // The restore point is the device that opened, so restoring succeeds.
    EXPECT_EQ (page.getSavedSetup().outputDeviceName, "system");
    EXPECT_TRUE (page.restoreAudioDevice());
}

TEST_F (AudioSetupDeviceTest, RestoreReportsFalseWhenTheStoredDeviceHasGone)
{
    // An interface on a driver of its own, stored and opened; JACK is the
    // driver that still has devices when it is unplugged.
    manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    auto usb = std::make_unique<FakeDeviceType> ("USB", std::vector<FakeDeviceType::Device> {
                                                     { "USB Interface", { "Out 1", "Out 2" } } });
    auto* usbType = usb.get();
    manager.addAudioDeviceType (std::move (usb));
    storeSetup ("USB Interface", "11", "USB");

    TarvolinAudioSetup page (&window, manager, prompts, userFolder.getFolder());
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "USB");
    ASSERT_EQ (page.getSavedSetup().outputDeviceName, "USB Interface");

    // The manager falls back to JACK's default device.
    usbType->unplug ("USB Interface");
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

    // JACK lists no such device: "No such device".
    EXPECT_FALSE (page.restoreAudioDevice());
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
}
}
