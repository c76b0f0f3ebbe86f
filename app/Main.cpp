// The entry point: one running program per user. The first start claims the
// user's instance lock and listens for later starts before the framework
// begins; a later start hands its files over and ends without a window.
#include "app/CommandLinePaths.h"
#include "app/InstanceHandOver.h"
#include "app/SingleInstance.h"
#include "app/TarvolinApplication.h"
#include "app/UserDataFolder.h"
#include "engine/files/Diagnostics.h"

#include <iostream>

namespace
{
    // A start that finds the lock held waits this long for the holder to
    // listen (it may have just started) ...
    constexpr int listenerWaitMs = 5000;
    constexpr int retryIntervalMs = 50;

    // ... and this long for the answer to its request.
    constexpr int answerTimeoutMs = 10000;

    struct Launch
    {
        juce::StringArray paths;
        SingleInstance* instance = nullptr;
    };

    Launch launch;

    // The start-up line, written by the last static initialiser before the
    // entry point runs; from the desktop it goes nowhere.
    [[maybe_unused]] const bool startUpLineWritten = [] { printDiagnostic ("Go for the eyes bou!"); return true; }();

    juce::JUCEApplicationBase* createApplication()
    {
        return new TarvolinApplication (launch.paths, launch.instance);
    }

    void complain (const juce::String& message)
    {
        std::cerr << "tarvolin: " << message << std::endl;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    launch.paths = makeCommandLinePaths (arguments, juce::File::getCurrentWorkingDirectory());

    const auto userFolder = UserDataFolder::getFolder();

    if (! UserDataFolder::prepare (userFolder))
    {
        complain ("cannot make the folder " + userFolder.getFullPathName());
        return 1;
    }

    std::unique_ptr<SingleInstance> instance;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) listenerWaitMs;

    for (;;)
    {
        SingleInstance::Claim claim {};
        juce::String error;
        instance = SingleInstance::claim (userFolder, claim, error);

        if (claim == SingleInstance::Claim::first)
            break;

        if (claim == SingleInstance::Claim::failed)
        {
            complain (error);
            return 1;
        }

        switch (InstanceHandOver::send (userFolder, launch.paths, answerTimeoutMs))
        {
            case InstanceHandOver::Result::delivered:
                return 0;

            case InstanceHandOver::Result::noAnswer:
                complain ("Tarvolin is running but did not answer; the files were not opened there.");
                return 1;

            case InstanceHandOver::Result::noListener:
                break;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            complain ("Tarvolin is running but does not listen for files; nothing was opened.");
            return 1;
        }

        juce::Thread::sleep (retryIntervalMs);
    }

    launch.instance = instance.get();

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
