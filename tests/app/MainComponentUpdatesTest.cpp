// The main component following the workspace and the user: its knobs,
// read-outs, buttons, timer and the waveform overview behind the knobs.
#include "MainComponentBench.h"

#include "app/TarvolinCommands.h"

namespace
{
    /** A job that holds a pool thread until released: an overview job that
        takes its time. */
    class HoldingJob : public juce::ThreadPoolJob
    {
    public:
        HoldingJob() : juce::ThreadPoolJob ("holding") {}

        JobStatus runJob() override
        {
            release.wait (20000);
            return jobHasFinished;
        }

        juce::WaitableEvent release;
    };

    std::vector<float> copyOverview (const float* overview)
    {
        if (overview == nullptr)
            return {};

        return { overview, overview + Track::overviewSize };
    }

    /** The processed overview of track 0 of the storage file at these knob values. */
    std::vector<float> overviewAt (TarvolinWorkspace& workspace, const juce::File& file, float focus, float fine)
    {
        auto reference = workspace.createGroupFromFile (file.getFullPathName());
        auto* track = reference != nullptr ? reference->getTrack (0).get() : nullptr;

        if (track == nullptr)
            return {};

        track->setKnobValues (focus, fine, false);
        track->updateProcessedOverview();
        return copyOverview (track->getProcessedOverview());
    }

    /** Restores the process-wide master level that a test moves. */
    struct MasterLevelGuard
    {
        ~MasterLevelGuard()     { Group::setMasterGainInput (level); }
        float level = Group::getMasterGainInput();
    };
}

//==============================================================================
TEST_F (MainComponentTest, ANumberTypedIntoAReadOutTurnsItsKnob)
{
    makeMain();
    auto& group = openMixedGroup();

    const struct { const char* readOut; const char* knob; const char* typed; double value; const char* shown; } cases[]
    {
        { "focusReadOut", "focusKnob", "250",          5.0,  "100%" },
        { "focusReadOut", "focusKnob", "45%",          2.25, "45%" },
        { "focusReadOut", "focusKnob", "  -20",        0.0,  "0%" },
        { "focusReadOut", "focusKnob", "abc",          0.0,  "0%" },
        { "fineReadOut",  "fineKnob",  "50",           0.5,  "50%" },
        { "fineReadOut",  "fineKnob",  "99999999999",  1.0,  "100%" },
        { "fineReadOut",  "fineKnob",  "7",            0.07, "7%" }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.readOut) + " \"" + c.typed + "\"");

        auto& readOut = child<TarvolinKnobTooltip> (c.readOut);
        auto& knob = child<TarvolinKnobComponent> (c.knob);

        readOut.setTextAlpha (40);
        readOut.setFading (false);
        readOut.setText (c.typed, juce::sendNotificationSync);

        EXPECT_NEAR (knob.getValue(), c.value, 1e-9);
        EXPECT_EQ (readOut.getText(), c.shown);
        EXPECT_EQ (readOut.getTextAlpha(), 255);
        EXPECT_TRUE (readOut.isFading());
    }

    // The knobs' notifications carry the values into the selected track.
    MessagePump::deliverPending();
    const auto knobs = group.getSelectedTrack()->getKnobValues();
    EXPECT_FLOAT_EQ (knobs.focus, 0.0f);
    EXPECT_FLOAT_EQ (knobs.fine, 0.07f);

    child<TarvolinKnobTooltip> ("focusReadOut").setText ("250", juce::sendNotificationSync);
    MessagePump::deliverPending();
    EXPECT_FLOAT_EQ (group.getSelectedTrack()->getKnobValues().focus, 5.0f);
    EXPECT_EQ (child<TarvolinKnobTooltip> ("focusReadOut").getText(), "100%");
}

TEST_F (MainComponentTest, AFastKnobRunQueuesOneJobAndTheOverviewEndsAtTheLastValue)
{
    makeMain();
    auto& group = openMixedGroup();
    auto& pool = main->getThreadPool();
    auto& focusKnob = child<TarvolinKnobComponent> ("focusKnob");
    const auto file = bench->home.getChildFile ("Kit.vrk");
    const auto fine = group.getSelectedTrack()->getKnobValues().fine;

    ASSERT_TRUE (focusKnob.isEnabled());

    // As fast as the knob can go: never a second job in the pool.
    for (int step = 1; step <= 40; ++step)
    {
        focusKnob.setValue (step * 0.1, juce::sendNotificationSync);
        EXPECT_LE (pool.getNumJobs(), 1) << step;
    }

    const auto atFour = overviewAt (workspace(), file, 4.0f, fine);
    ASSERT_FALSE (atFour.empty());
    // The job leaves the pool a moment after its result is taken in.
    EXPECT_TRUE (MessagePump::until ([&] { return copyOverview (group.getSelectedTrackProcessedOverview()) == atFour
                                                  && pool.getNumJobs() == 0; }));

    // Moves while a job holds the pool add no job; once it is done, the
    // overview is brought to the last value once more.
    HoldingJob holding;
    pool.addJob (&holding, false);

    for (auto value : { 1.0, 2.5, 4.5 })
    {
        focusKnob.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (pool.getNumJobs(), 1);
    }

    MessagePump::deliverPending();
    EXPECT_EQ (copyOverview (group.getSelectedTrackProcessedOverview()), atFour);
    EXPECT_FLOAT_EQ (group.getSelectedTrack()->getKnobValues().focus, 4.5f);

    holding.release.signal();
    ASSERT_TRUE (pool.waitForJobToFinish (&holding, 10000));

    const auto atFourAndAHalf = overviewAt (workspace(), file, 4.5f, fine);
    ASSERT_NE (atFourAndAHalf, atFour);
    EXPECT_TRUE (MessagePump::until ([&] { return copyOverview (group.getSelectedTrackProcessedOverview()) == atFourAndAHalf; }));
    EXPECT_TRUE (MessagePump::until ([&] { return pool.getNumJobs() == 0; }));
}

TEST_F (MainComponentTest, AnUnprocessedTrackTurnsTheControlsOff)
{
    makeMain();
    auto& group = openMixedGroup();

    const auto expectControls = [this] (bool on)
    {
        for (auto* name : { "focusKnob", "fineKnob", "bypassButton", "abButton", "focusImage", "fineImage" })
        {
            auto* control = main->findChildByMemberName (name);
            EXPECT_EQ (juce::String (name).endsWith ("Image") ? control->isVisible() : control->isEnabled(), on) << name;
        }

        for (auto* name : { "focusDisabledImage", "fineDisabledImage" })
            EXPECT_EQ (main->findChildByMemberName (name)->isVisible(), ! on) << name;
    };

    // The processed track: the knobs work and show its values.
    expectControls (true);
    EXPECT_TRUE (child<juce::Component> ("tracksTable").isVisible());
    child<TarvolinKnobComponent> ("focusKnob").setValue (3.0, juce::sendNotificationSync);
    child<TarvolinKnobComponent> ("fineKnob").setValue (0.25, juce::sendNotificationSync);
    MessagePump::click (child<juce::Button> ("bypassButton"));
    EXPECT_TRUE (group.getTrack (0)->getKnobValues().bypass);

    MessagePump::click (child<juce::Button> ("nextButton"));
    MessagePump::deliverPending();
    ASSERT_EQ (group.getSelectedTrackIndex(), 1);

    expectControls (false);
    EXPECT_EQ (child<juce::Slider> ("focusKnob").getValue(), 0.0);
    EXPECT_EQ (child<juce::Slider> ("fineKnob").getValue(), 0.0);
    EXPECT_FALSE (child<juce::Button> ("bypassButton").getToggleState());
    EXPECT_FALSE (child<juce::Button> ("abButton").getToggleState());
    EXPECT_EQ (group.getTrack (1)->getKnobValues(), KnobValues {});

    // The processed track kept its values and shows them again.
    MessagePump::click (child<juce::Button> ("previousButton"));
    MessagePump::deliverPending();
    ASSERT_EQ (group.getSelectedTrackIndex(), 0);
    expectControls (true);
    EXPECT_EQ (group.getTrack (0)->getKnobValues(), (KnobValues { 3.0f, 0.25f, true }));
    EXPECT_EQ (child<juce::Slider> ("focusKnob").getValue(), 3.0);
    EXPECT_TRUE (child<juce::Button> ("bypassButton").getToggleState());

    // No group: the browser hides and the controls are off.
    workspace().removeGroup (0);
    MessagePump::deliverPending();
    expectControls (false);
    EXPECT_FALSE (child<juce::Component> ("tracksTable").isVisible());
    EXPECT_FALSE (child<juce::Component> ("browserHeader").isVisible());
}

TEST_F (MainComponentTest, TheButtonsInvokeTheirCommandsAndStepTracksAndZoom)
{
    using namespace TarvolinCommands;
    makeMain ({ analyseGroup, exportGroup, importTracks, about, toggleABSetup, playStop });

    // Nothing to analyse: the process button invokes nothing; export tells
    // the user itself, so it is invoked all the same.
    MessagePump::click (child<juce::Button> ("processButton"));
    MessagePump::click (child<juce::Button> ("exportButton"));
    EXPECT_EQ (main->performed, std::vector<juce::CommandID> { exportGroup });

    auto& group = openMixedGroup();
    main->performed.clear();

    const struct { const char* button; juce::CommandID command; } buttons[]
    {
        { "processButton", analyseGroup },
        { "exportButton", exportGroup },
        { "selectFilesButton", importTracks },
        { "aboutButtonLeft", about },
        { "aboutButtonRight", about },
        { "abButton", toggleABSetup },
        { "playButton", playStop }
    };

    for (const auto& b : buttons)
    {
        main->performed.clear();
        MessagePump::click (child<juce::Button> (b.button));
        EXPECT_EQ (main->performed, std::vector<juce::CommandID> { b.command }) << b.button;
    }

    main->performed.clear();
    MessagePump::click (child<juce::Button> ("nextButton"));
    EXPECT_EQ (group.getSelectedTrackIndex(), 1);
    MessagePump::click (child<juce::Button> ("previousButton"));
    EXPECT_EQ (group.getSelectedTrackIndex(), 0);
    EXPECT_TRUE (main->performed.empty());

    // Steps of a tenth of the zoom's range, held at its ends.
    auto& zoom = child<juce::Slider> ("zoomSlider");
    MessagePump::click (child<juce::Button> ("zoomInButton"));
    EXPECT_NEAR (zoom.getValue(), 0.09, 1e-6);

    for (int i = 0; i < 12; ++i)
        MessagePump::click (child<juce::Button> ("zoomInButton"));

    EXPECT_EQ (zoom.getValue(), zoom.getMaximum());
    MessagePump::click (child<juce::Button> ("zoomOutButton"));
    EXPECT_NEAR (zoom.getValue(), 0.81, 1e-6);

    for (int i = 0; i < 12; ++i)
        MessagePump::click (child<juce::Button> ("zoomOutButton"));

    EXPECT_EQ (zoom.getValue(), 0.0);
}

TEST_F (MainComponentTest, TheLevelTakesEffectOnlyWithAGroupOpen)
{
    const MasterLevelGuard guard;
    makeMain();
    auto& level = child<juce::Slider> ("levelSlider");
    const auto before = Group::getMasterGainInput();

    level.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (Group::getMasterGainInput(), before);

    openMixedGroup();
    level.setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (Group::getMasterGainInput(), 0.7f);
}

TEST_F (MainComponentTest, TheClipLightStaysLitAfterStopUntilClicked)
{
    const MasterLevelGuard guard;
    makeMain();

    // The unprocessed track's samples near full scale, at the highest level.
    auto& group = openMixedGroup (9);
    MessagePump::click (child<juce::Button> ("nextButton"));
    ASSERT_EQ (group.getSelectedTrackIndex(), 1);
    child<juce::Slider> ("levelSlider").setValue (1.4, juce::sendNotificationSync);

    // The audio device's part, played here: blocks pulled from the transport.
    auto& transport = main->getTransport();
    transport.prepareToPlay (512, 44100.0);
    juce::AudioBuffer<float> block (2, 512);

    const auto pull = [&] (juce::PositionableAudioSource& source)
    {
        for (int i = 0; i < 400 && ! group.getClipFlag(); ++i)
        {
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
            juce::Thread::sleep (2);
        }

        return group.getClipFlag();
    };

    auto& clip = child<juce::Button> ("clipButton");
    MessagePump::click (child<juce::Button> ("playButton"));
    ASSERT_TRUE (transport.isPlaying());
    ASSERT_TRUE (pull (transport));
    EXPECT_TRUE (MessagePump::until ([&] { return clip.getToggleState(); }));

    MessagePump::click (child<juce::Button> ("playButton"));
    ASSERT_FALSE (transport.isPlaying());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (clip.getToggleState());

    // A click puts it out and clears the flag.
    MessagePump::click (clip);
    EXPECT_FALSE (clip.getToggleState());
    EXPECT_FALSE (group.getClipFlag());

    // A click on the dark light does nothing, not even to a new clip.
    ASSERT_TRUE (pull (group));
    MessagePump::click (clip);
    EXPECT_FALSE (clip.getToggleState());
    EXPECT_TRUE (group.getClipFlag());

    transport.releaseResources();
}
