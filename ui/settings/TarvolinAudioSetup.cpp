/*
 * Drives an audio device manager from four combo boxes. The driver list is refilled from the
 * manager's change messages. A driver selection switches the manager's type and rescans the device
 * list. A device selection opens that device and refills the two output-channel lists from it. The
 * constructor opens the stored or default device, and the restore point is taken then and again on
 * the device list's first notification. Save applies the channels, retakes the restore point and
 * writes the manager's state through AudioDeviceSetupFile. Cancel reopens the restore point.
 */
#include "ui/settings/TarvolinAudioSetup.h"

#include "ui/settings/AudioDeviceSetupFile.h"
#include "workspace/UserPrompts.h"

namespace
{
    constexpr juce::uint32 labelColour = 0xfff5f5f5;
    // Passed to every initialise call: no input channels, two output channels.
    constexpr int numInputChannels = 0, numOutputChannels = 2;
}

TarvolinAudioSetup::TarvolinAudioSetup (juce::Component* windowToHideOnClose, juce::AudioDeviceManager& manager,
                                        UserPrompts& userPrompts, const juce::File& userFolder)
    : TarvolinSettingsPage (windowToHideOnClose),
      deviceManager (manager),
      prompts (userPrompts),
      setupFile (AudioDeviceSetupFile::getFile (userFolder))
{
    const std::pair<juce::Label*, const char*> labels[] = { { &driverLabel, "Driver:" }, { &deviceLabel, "Device:" },
                                                            { &leftOutputLabel, "Output L:" },
                                                            { &rightOutputLabel, "Output R:" } };

    for (auto [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredRight);
        label->setColour (juce::Label::textColourId, juce::Colour (labelColour));
        addAndMakeVisible (*label);
    }

    const std::pair<TarvolinComboBox*, const char*> lists[] = { { &driverList, "select driver" },
                                                                { &deviceList, "select device" },
                                                                { &leftOutputList, "select channel" },
                                                                { &rightOutputList, "select channel" } };

    for (auto [list, text] : lists)
    {
        list->setTextWhenNothingSelected (text);
        list->setTextWhenNoChoicesAvailable ("-n/a-");
        // All four lists report to comboBoxChanged, which tells them apart by address.
        list->addListener (this);
        addAndMakeVisible (*list);
    }

    for (auto [button, text] : { std::pair { &saveButton, "Save" }, std::pair { &cancelButton, "Cancel" } })
    {
        button->setButtonText (text);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Registered before initialise, so a change the manager announces while opening the device
    // reaches the page.
    deviceManager.addChangeListener (this);

    if (setupFile.existsAsFile())
    {
        // A file that does not parse gives no state: the default device opens.
        const auto state = AudioDeviceSetupFile::read (setupFile);
        // The true argument lets the manager fall back to the default device when the stored one
        // fails. savedSetup is therefore what actually opened, not what the file held.
        deviceManager.initialise (numInputChannels, numOutputChannels, state.get(), true);
        savedSetup = deviceManager.getAudioDeviceSetup();
        savedDeviceType = deviceManager.getCurrentAudioDeviceType();
    }
    else
    {
        // No device names in the restore point: restoring opens the type's defaults.
        deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, true);
        savedDeviceType = deviceManager.getCurrentAudioDeviceType();
    }

    // The manager announces only a change; when the stored device was open
    // already the lists would stay empty.
    changeListenerCallback (&deviceManager);
}

TarvolinAudioSetup::~TarvolinAudioSetup()
{
    deviceManager.removeChangeListener (this);
}

//==============================================================================
bool TarvolinAudioSetup::restoreAudioDevice()
{
    // The type is switched first, with false so that it is not taken as the user's choice. The
    // saved device names are then looked up within that type.
    deviceManager.setCurrentAudioDeviceType (savedDeviceType, false);

    // The saved output name is the preferred device and savedSetup the preferred options. The
    // nullptr passes no XML state, and false opens no default when these fail. An empty error
    // string means success.
    return deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, false,
                                     savedSetup.outputDeviceName, &savedSetup).isEmpty();
}

void TarvolinAudioSetup::applySelection()
{
    // Starts from the current setup, so the device names and the other fields stay; only the
    // channel masks are rebuilt.
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.inputChannels.clear();
    setup.outputChannels.clear();
    // With the default flags left on, the manager would pick channels itself instead of using the
    // bits set below.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;

    // The same channel twice is one bit; an unchosen list sets none.
    for (auto* list : { &leftOutputList, &rightOutputList })
        if (const auto index = list->getSelectedItemIndex(); index >= 0)
            setup.outputChannels.setBit (index);

    // For example, left at index 0 and right at index 1 give bits 0 and 1. The true argument
    // passes the setup as the user's chosen device.
    if (const auto error = deviceManager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        showDeviceError (error);
}

void TarvolinAudioSetup::scanDevices()
{
    // With no driver chosen (index -1), the device list keeps its current items.
    const auto driverIndex = driverList.getSelectedItemIndex();

    if (driverIndex < 0)
        return;

    deviceList.clear (juce::dontSendNotification);

    // The list's item index is the manager's type index, because changeListenerCallback adds the
    // types in order. The OwnedArray gives nullptr for an index past its end.
    auto* type = deviceManager.getAvailableDeviceTypes()[driverIndex];

    if (type == nullptr)
        return;

    type->scanForDevices();

    // false asks for output device names.
    const auto names = type->getDeviceNames (false);
    // Ids are 1 for "no device", then 2, 3, and so on for names[0], names[1]. chooseDevice and
    // refillOutputLists treat any id up to noDeviceId as no device.
    deviceList.addItem ("no device", noDeviceId);

    for (int i = 0; i < names.size(); ++i)
        deviceList.addItem (names[i], noDeviceId + 1 + i);

    // "no device" is the fallback selection. When the open device is among the names it is
    // selected instead; for example names[2] gives id noDeviceId + 1 + 2 = 4.
    deviceList.setSelectedId (noDeviceId, juce::sendNotificationAsync);

    if (auto* device = deviceManager.getCurrentAudioDevice())
        if (const auto index = names.indexOf (device->getName()); index >= 0)
            deviceList.setSelectedId (noDeviceId + 1 + index, juce::sendNotificationAsync);
}

//==============================================================================
void TarvolinAudioSetup::chooseDevice()
{
    // A "no device" selection, or none at all (id 0), leaves the open device as it is.
    if (deviceList.getSelectedId() <= noDeviceId)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    // The item text is the name scanDevices added, so the selected index maps straight back to the
    // device name.
    setup.outputDeviceName = deviceList.getItemText (deviceList.getSelectedItemIndex());
    setup.inputDeviceName = {};

    if (const auto error = deviceManager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        showDeviceError (error);
}

void TarvolinAudioSetup::refillOutputLists()
{
    // Both lists are emptied first, so with no device chosen they show "-n/a-".
    leftOutputList.clear (juce::dontSendNotification);
    rightOutputList.clear (juce::dontSendNotification);

    auto* device = deviceManager.getCurrentAudioDevice();

    if (deviceList.getSelectedId() <= noDeviceId || device == nullptr)
        return;

    const auto names = device->getOutputChannelNames();

    for (int i = 0; i < names.size(); ++i)
    {
        // Ids start at 1 because id 0 means nothing selected. Item index i is therefore channel i,
        // which applySelection turns into bit i.
        leftOutputList.addItem (names[i], i + 1);
        rightOutputList.addItem (names[i], i + 1);
    }

    // The first two active channels become left and right. For example, active bits 2 and 3 select
    // index 2 on the left and 3 on the right; with one active channel the right list stays
    // unchosen.
    const auto active = device->getActiveOutputChannels();
    const auto first = active.findNextSetBit (0);
    const auto second = first >= 0 ? active.findNextSetBit (first + 1) : -1;

    // No notification is sent. These selections only mirror the open device; they take effect
    // through applySelection on Save.
    if (first >= 0)
        leftOutputList.setSelectedItemIndex (first, juce::dontSendNotification);

    if (second >= 0)
        rightOutputList.setSelectedItemIndex (second, juce::dontSendNotification);
}

void TarvolinAudioSetup::takeRestorePoint()
{
    // Records what restoreAudioDevice reopens: the current setup together with its device type
    // name.
    savedSetup = deviceManager.getAudioDeviceSetup();
    savedDeviceType = deviceManager.getCurrentAudioDeviceType();
}

void TarvolinAudioSetup::showDeviceError (const juce::String& error)
{
    // A single "OK" answer with no key; the answer itself is not used.
    prompts.ask ({ "Device error", error, { { "OK", 0, UserPrompts::Key::none } }, {} });
}

//==============================================================================
void TarvolinAudioSetup::resized()
{
    // Fractions of the page's width and height as x, y, width and height. The rows step down by
    // 0.18, with labels on the left and lists on the right.
    const std::pair<juce::Component*, juce::Rectangle<float>> bounds[] = {
        { &driverLabel,      { 0.1f, 0.05f, 0.3f, 0.145f } },
        { &deviceLabel,      { 0.1f, 0.23f, 0.3f, 0.145f } },
        { &leftOutputLabel,  { 0.1f, 0.41f, 0.3f, 0.145f } },
        { &rightOutputLabel, { 0.1f, 0.59f, 0.3f, 0.145f } },
        { &driverList,       { 0.45f, 0.05f, 0.45f, 0.145f } },
        { &deviceList,       { 0.45f, 0.23f, 0.45f, 0.145f } },
        { &leftOutputList,   { 0.45f, 0.41f, 0.45f, 0.145f } },
        { &rightOutputList,  { 0.45f, 0.59f, 0.45f, 0.145f } },
        { &saveButton,       { 0.2f, 0.8f, 0.2f, 0.14f } },
        { &cancelButton,     { 0.6f, 0.8f, 0.2f, 0.14f } },
    };

    for (const auto& [child, relative] : bounds)
        child->setBoundsRelative (relative);
}

void TarvolinAudioSetup::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        // The channels are applied before the restore point and the stored state are taken, so
        // both include them.
        applySelection();
        takeRestorePoint();

        // An empty file when nothing was ever chosen: the next start opens the default device.
        const auto state = deviceManager.createStateXml();

        // A failed write only warns: the chosen device stays open and the dialog still closes.
        if (! AudioDeviceSetupFile::write (setupFile, state.get()))
            prompts.warn ("The audio settings could not be stored in " + setupFile.getFullPathName() + ".");

        hideWindow();
    }
    else if (button == &cancelButton)
    {
        // The result is ignored, so a failed restore shows nothing here.
        restoreAudioDevice();
        hideWindow();
    }
}

void TarvolinAudioSetup::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox == &driverList)
    {
        // The item text is the manager's type name; true passes the switch as the user's choice.
        // The manager's type is set before the devices are scanned, so scanDevices reads the new
        // type.
        if (const auto index = driverList.getSelectedItemIndex(); index >= 0)
            deviceManager.setCurrentAudioDeviceType (driverList.getItemText (index), true);

        scanDevices();
    }
    else if (comboBox == &deviceList)
    {
        // The device is opened first, so refillOutputLists reads the channels of the newly opened
        // device.
        chooseDevice();
        refillOutputLists();

        // The first time is the list's own filling after the page was built.
        if (! restorePointUpdated)
        {
            takeRestorePoint();
            restorePointUpdated = true;
        }
    }
}

void TarvolinAudioSetup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &deviceManager)
        return;

    // Rebuilt from scratch on every change, with ids i + 1, so item index i is manager type i.
    driverList.clear (juce::dontSendNotification);

    const auto& types = deviceManager.getAvailableDeviceTypes();
    const auto current = deviceManager.getCurrentAudioDeviceType();

    for (int i = 0; i < types.size(); ++i)
        driverList.addItem (types[i]->getTypeName(), i + 1);

    // The list was just cleared, so selecting the current type is a change. Its asynchronous
    // notification reaches comboBoxChanged, which rescans the device list.
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName() == current)
            driverList.setSelectedId (i + 1, juce::sendNotificationAsync);
}
