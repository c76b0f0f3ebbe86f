#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <vector>

/**
    A device type for tests of code that drives an AudioDeviceManager: output
    devices with named channels, which open at once without a thread (no
    callback ever runs), fail to open with a given text on demand, and can
    vanish as an unplugged interface does.

    Add it to a fresh manager before anything else asks the manager for its
    types: the manager then creates none of the platform's own.

    Threads: the test's thread only.
*/
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    struct Device
    {
        juce::String name;
        juce::StringArray outputChannels;
    };

    FakeDeviceType (const juce::String& typeName, std::vector<Device> devices);

    /** Opening the device fails with this text (empty: it opens). */
    void setOpenError (const juce::String& deviceName, const juce::String& error);

    /** The device is no longer listed, and the manager hears of it. */
    void unplug (const juce::String& deviceName);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override       { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    std::vector<Device> devices;
    std::map<juce::String, juce::String> openErrors;
};

/** A device manager whose only driver is a FakeDeviceType "Test Driver" with
    the output devices "Fake A" (three channels) and "Fake B" (four). */
struct TestDeviceManager
{
    TestDeviceManager()
    {
        auto type = std::make_unique<FakeDeviceType> (driverName, std::vector<FakeDeviceType::Device> {
                                                          { "Fake A", channelsA }, { "Fake B", channelsB } });
        fakeType = type.get();
        manager.addAudioDeviceType (std::move (type));
    }

    /** The open device's name, "(none)" without one. */
    juce::String openDeviceName()
    {
        auto* device = manager.getCurrentAudioDevice();
        return device != nullptr ? device->getName() : juce::String ("(none)");
    }

    inline static const juce::String driverName { "Test Driver" };
    inline static const juce::StringArray channelsA { "A Left", "A Right", "A Third" };
    inline static const juce::StringArray channelsB { "B 1", "B 2", "B 3", "B 4" };

    juce::AudioDeviceManager manager;
    FakeDeviceType* fakeType = nullptr;
};
