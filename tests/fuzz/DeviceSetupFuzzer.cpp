// "AudioDeviceSetup.config" as the Audio Setup page opens it at start-up: the
// file read, then the stored setup (or none) handed to a device manager whose
// only driver is the tests' fake one. The framework parses the setup's
// numbers itself: any text that reaches it must be one it can take.

#include "FuzzScratchFile.h"
#include "support/FakeAudioDevices.h"
#include "ui/settings/AudioDeviceSetupFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = FuzzScratchFile::write ("AudioDeviceSetup.config", data, size);
    const auto state = AudioDeviceSetupFile::read (file);

    // No inputs and two outputs, the default device when the setup fails.
    TestDeviceManager devices;
    devices.manager.initialise (0, 2, state.get(), true);
    return 0;
}
