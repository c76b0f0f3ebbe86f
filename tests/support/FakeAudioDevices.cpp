/*
 * FakeDeviceType keeps a list of named devices and an open error per name, and createDevice makes
 * a FakeDevice from them, copying the error current at that moment. A FakeDevice only records
 * state: open stores the channels, rate and buffer size asked for. start and stop only send a
 * callback its start and stop notices, never an audio callback. unplug changes only the list, so
 * devices already made live on.
 */
#include "FakeAudioDevices.h"

#include <algorithm>
#include <utility>

namespace
{
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& deviceName, const juce::String& deviceTypeName, juce::StringArray channels, juce::String error)
        : AudioIODevice (deviceName, deviceTypeName), outputChannels (std::move (channels)), openError (std::move (error))
    {
    }

    ~FakeDevice() override      { close(); }

    juce::StringArray getOutputChannelNames() override          { return outputChannels; }
    juce::StringArray getInputChannelNames() override           { return {}; }
    juce::Array<double> getAvailableSampleRates() override      { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override         { return { 256, 512 }; }
    int getDefaultBufferSize() override                         { return 512; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        // Reopening first stops and closes, so a started callback hears audioDeviceStopped before
        // the new settings take effect.
        close();

        // A failed open leaves the device closed.
        if (openError.isNotEmpty())
            return openError;

        // As a real device does: channels it does not have are not opened.
        activeOutputs = outputs;
        // Bits from the channel count up to the highest requested one are cleared. For "Fake A"
        // (three channels) with bits 0 to 4 requested, bits 3 and 4 go and 0 to 2 stay. With
        // nothing requested, the range is empty.
        activeOutputs.setRange (outputChannels.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        // A rate or buffer size of zero or less takes the default.
        sampleRate = rate > 0 ? rate : 44100.0;
        currentBufferSize = bufferSize > 0 ? bufferSize : 512;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override                                      { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // A start is ignored while closed, with no callback, or while another callback is running,
        // and the running callback is kept.
        if (opened && newCallback != nullptr && callback == nullptr)
        {
            callback = newCallback;
            callback->audioDeviceAboutToStart (this);
        }
    }

    void stop() override
    {
        // The callback is cleared before it is told, so a second stop, from close or the
        // destructor, tells it nothing.
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    bool isPlaying() override                                   { return callback != nullptr; }
    juce::String getLastError() override                        { return {}; }
    int getCurrentBufferSizeSamples() override                  { return currentBufferSize; }
    double getCurrentSampleRate() override                      { return sampleRate; }
    int getCurrentBitDepth() override                           { return 32; }
    juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override    { return {}; }
    int getOutputLatencyInSamples() override                    { return 0; }
    int getInputLatencyInSamples() override                     { return 0; }

private:
    juce::StringArray outputChannels;
    juce::String openError;
    juce::BigInteger activeOutputs;
    double sampleRate = 44100.0;
    int currentBufferSize = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};
}

FakeDeviceType::FakeDeviceType (const juce::String& name, std::vector<Device> fakeDevices)
    : AudioIODeviceType (name), devices (std::move (fakeDevices))
{
}

void FakeDeviceType::setOpenError (const juce::String& deviceName, const juce::String& error)
{
    // Only devices created after this call see the error; an empty text lets them open.
    openErrors[deviceName] = error;
}

void FakeDeviceType::unplug (const juce::String& deviceName)
{
    // Every device of that name goes, but devices created from it earlier stay open.
    devices.erase (std::remove_if (devices.begin(), devices.end(), [&] (const Device& d) { return d.name == deviceName; }),
                   devices.end());
    callDeviceChangeListeners();
}

juce::StringArray FakeDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;

    // The type has no inputs, so the input list is always empty.
    if (! wantInputNames)
        for (const auto& device : devices)
            names.add (device.name);

    return names;
}

int FakeDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    juce::ignoreUnused (forInput);
    return 0;
}

int FakeDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The device is matched by name against the current output list, so an unplugged device gives
    // -1, as do an input query and null.
    return device != nullptr && ! asInput ? getDeviceNames (false).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* FakeDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    for (const auto& device : devices)
        if (device.name == outputDeviceName)
        {
            const auto error = openErrors.find (device.name);
            // The caller owns the new device; the input name is ignored.
            return new FakeDevice (device.name, getTypeName(), device.outputChannels,
                                   error != openErrors.end() ? error->second : juce::String());
        }

    // Unknown or unplugged names give no device.
    return nullptr;
}
