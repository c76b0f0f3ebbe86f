// The JACK server of the test fixture is a real, paced audio device.
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
// Writes silence and counts the samples and blocks the device asks for. The counters are atomic
// because the audio thread writes them while the test thread polls them.
class CountingCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);

        samples += numSamples;
        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<juce::int64> samples { 0 };
    std::atomic<int> blocks { 0 };
};

TEST (AudioDevice, JackDummyServerRunsTheCallbackInRealTime)
{
    juce::AudioDeviceManager manager;
    manager.getAvailableDeviceTypes();   // creates the device types
    // The type can be chosen only after getAvailableDeviceTypes has filled the manager's list.
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK") << "no JACK device type";

    // Asks for no inputs and two outputs with no saved state. The false means no other device is
    // chosen if this one fails.
    const auto error = manager.initialise (0, 2, nullptr, false);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");

    CountingCallback callback;
    manager.addAudioCallback (&callback);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Waits until one second of samples at 44100 Hz has arrived, or ten seconds have passed.
    while (callback.samples.load() < 44100 && juce::Time::getMillisecondCounterHiRes() - start < 10000)
        juce::Thread::sleep (10);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    manager.removeAudioCallback (&callback);
    manager.closeAudioDevice();

    // One second of audio at 44100 Hz arrives paced, not all at once.
    EXPECT_GE (callback.samples.load(), 44100);
    // An unpaced device would deliver 44100 samples far sooner than 700 ms. The upper bound
    // catches a device that stalls or runs slow.
    EXPECT_GT (elapsed, 700.0);
    EXPECT_LT (elapsed, 5000.0);
}
}
