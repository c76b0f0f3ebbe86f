#pragma once

#include "engine/playback/TarvolinBuffer.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <array>
#include <atomic>
#include <memory>

class Group;

/**
    The playing side of a group: the playback reader and the read-ahead ring
    it fills, the play position and loop range, the fades at loop ends and
    changes, the suppression meter, the master gain and the clip flag. It
    renders the group's playback track block by block.

    Owned by its Group, which forwards its audio-source calls here and keeps
    the track list, the selection and the pending track changes. The playback
    asks the group (as its friend) which track to render and whether a change
    is pending, and lets it apply its changes between two pieces of a block.

    Threads:
    - getNextAudioBlock runs on the audio thread under the group's audio lock,
      which every other call that changes position, loop or reader takes too.
      While the transport plays, a position change is handed to the callback
      through the pending jump and applied between short faded pieces.
    - The ring is filled on the read-ahead thread; the reader is replaced only
      under the reader lock (which waits for a fill in progress) and never on
      the audio thread, which neither opens files nor allocates.
    - The meter value, clip flag and master level are atomics read and written
      without the lock.
*/
class GroupPlayback : private juce::AsyncUpdater
{
public:
    /** Samples of a fade at a loop end or a change. */
    static constexpr int fadeLength = 20;

    /** The lock is the group's; thread and transport are not owned, the
        transport may be null. */
    GroupPlayback (Group& group, juce::CriticalSection& audioLock, juce::TimeSliceThread& readAheadThread,
                   juce::AudioTransportSource* transport);
    ~GroupPlayback() override;

    //==============================================================================
    void prepareToPlay (int samplesPerBlockExpected);
    void releaseResources();
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info);

    void setNextReadPosition (juce::int64 newPosition);
    juce::int64 getNextReadPosition() const;
    bool isLooping() const noexcept                         { return looping; }
    void setLooping (bool shouldLoop) noexcept              { looping = shouldLoop; }

    /** True while the transport plays this group: changes of position, track
        and track list are then left to the audio callback. */
    bool isTransportPlaying() const;

    //==============================================================================
    // The loop range; the callers below hold the audio lock.

    void setLoopStart (juce::int64 value);
    void setLoopEnd (juce::int64 value);
    juce::int64 getLoopStart() const;
    juce::int64 getLoopEnd() const;

    /** True when the loop range is the whole group, of this length. */
    bool loopCovers (juce::int64 totalLength) const noexcept  { return loopStart == 0 && loopEnd == totalLength; }

    /** Makes the loop range the whole group, of this length. */
    void setWholeLoopRange (juce::int64 totalLength);

    //==============================================================================
    /** Opens a new playback reader on file, unless one is open and neither
        forced nor holding a different number of tracks; a file that cannot
        be read keeps the reader that could. The ring then follows the
        group's playback track. Never call on the audio thread. */
    void openReader (const juce::File& file, bool force, int numTracks);

    /** Points the ring at this track of the reader (the caller holds the
        audio lock). */
    void followTrack (int trackIndex);

    /** Stops the transport from the message thread, after the callback that
        asks for it has ended. */
    void stopTransportLater()                               { triggerAsyncUpdate(); }

    //==============================================================================
    float getMeterValue() const noexcept                    { return meterValue.load(); }
    bool getClipFlag() const noexcept                       { return clip.load(); }
    void resetClipFlag() noexcept                           { clip = false; }
    void clearMeterWindows();

    static void setMasterGainInput (float value) noexcept;
    static float getMasterGainInput() noexcept;

    /** The gain of a level input: 0.1756 x 10^(0.7983 v) - 0.1037 above 0.08,
        1.25 v up to it. */
    static float getMasterGain (float input) noexcept;

    TarvolinBuffer& getReadAheadBuffer() noexcept           { return readAhead; }

private:
    class MeterWindow
    {
    public:
        static constexpr int size = 3200;
        void write (const float* samples, int numSamples) noexcept;
        void clear() noexcept;
        float getRms() const noexcept;

    private:
        std::array<float, size> values {};
        int writePosition = 0;
    };

    bool renderPiece (juce::AudioBuffer<float>& output, int destStart, int numSamples);
    void setLoopRangeLocked();
    void handleAsyncUpdate() override;

    Group& group;
    juce::CriticalSection& audioLock;
    juce::TimeSliceThread& readAheadThread;
    juce::AudioTransportSource* transport;

    bool looping = true;
    juce::int64 position = 0, pendingPosition = 0, loopStart = 0, loopEnd = 0;
    bool fadeInNext = false, positionJumpPending = false;
    bool bufferOnPlaybackTrack = false, prepared = false;

    int workCapacity = 0;
    juce::AudioBuffer<float> scratch;
    std::array<juce::AudioBuffer<float>, TarvolinBuffer::numChannels> channels;
    MeterWindow meterUnprocessed, meterRendered;
    std::atomic<float> meterValue { 0.0f };
    std::atomic<bool> clip { false };

    TarvolinBuffer readAhead;
    std::unique_ptr<TarvolinFormatReader> playbackReader;
    juce::CriticalSection readerLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupPlayback)
};
