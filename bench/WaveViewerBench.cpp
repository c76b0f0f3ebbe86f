// Times the waveform viewer as the main window uses it (1185 x 144) on a group
// of one processed track of 10 minutes at 96 kHz. Only the track's overviews
// reach the viewer, so the track is made from them alone, without samples.
// Prints the median and the worst of many runs for: taking over the selected
// track, a full paint at span 1 and at span 0.1, and the repaint of the
// 2-pixel strip that each move of the play cursor causes.
//
// Usage: tarvolin_bench_wave_viewer [runs]

#include "engine/model/Group.h"
#include "ui/waveform/TarvolinWaveViewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
    constexpr int viewerWidth = 1185, viewerHeight = 144;
    constexpr double sampleRate = 96000.0;
    constexpr juce::int64 trackLength = (juce::int64) (10 * 60 * sampleRate);

    /** A drum-like overview: decaying hits twice a second with some noise. */
    float overviewPoint (int i, float gain)
    {
        const auto pointsPerHit = Track::overviewSize / 1200.0f;
        const auto sinceHit = std::fmod ((float) i, pointsPerHit) / pointsPerHit;
        const auto noise = (float) ((i * 7919) % 101) / 101.0f;
        return gain * (0.15f + 0.8f * std::exp (-6.0f * sinceHit)) * (0.7f + 0.3f * noise) * (i % 2 == 0 ? 1.0f : -1.0f);
    }

    std::unique_ptr<Track> makeProcessedTrack()
    {
        TrackRecord record;
        record.length = trackLength;
        record.sampleRate = sampleRate;
        record.bitsPerSample = 24;
        record.numSourceChannels = 1;
        record.overviewStep = (std::uint32_t) (trackLength / Track::overviewSize);
        record.processed = 1;
        record.peak = 0.95f;

        auto track = std::make_unique<Track> ("/bench/kick.wav", record, juce::StringPairArray());
        track->setImported (true);
        track->allocateOverviewBuffers();

        for (int i = 0; i < Track::overviewSize; ++i)
        {
            track->getOverview()[i] = overviewPoint (i, 0.95f);
            track->getProcessedOverview()[i] = overviewPoint (i, 0.6f);
        }

        return track;
    }

    struct Figures
    {
        double median, worst;
    };

    /** Milliseconds per run of the operation. */
    Figures measure (int runs, const std::function<void (int run)>& operation)
    {
        std::vector<double> times;
        times.reserve ((size_t) runs);

        for (int run = 0; run < runs; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            operation (run);
            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }

        std::sort (times.begin(), times.end());
        return { times[times.size() / 2], times.back() };
    }

    void print (const char* what, Figures figures)
    {
        std::printf ("%-46s median %8.4f ms   worst %8.4f ms\n", what, figures.median, figures.worst);
    }
}

int main (int argc, char** argv)
{
    const auto runs = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 500;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::TimeSliceThread readAheadThread ("bench read-ahead");
    juce::AudioTransportSource transport;
    juce::Slider zoomSlider;
    zoomSlider.setRange (0.0, 0.9);

    auto workingFolder = juce::File::createTempFile ("wave-viewer-bench");
    workingFolder.createDirectory();

    {
        Group group ("", readAheadThread, &transport, nullptr, workingFolder);
        group.insertTrack (makeProcessedTrack(), DrumType::kick, 1);
        group.setAnalysed (true);

        TarvolinWaveViewer viewer (transport, zoomSlider, juce::Colour (0xffdae8ec), juce::Colour (0x00000000),
                                   juce::Colour (0xff4fc6f1));
        zoomSlider.addListener (&viewer);
        viewer.setBounds (0, 0, viewerWidth, viewerHeight);

        std::printf ("Waveform viewer %d x %d, one processed track of %.0f minutes at %.0f Hz, %d runs\n",
                     viewerWidth, viewerHeight, (double) trackLength / sampleRate / 60.0, sampleRate, runs);

        print ("refreshFromSelectedTrack", measure (runs, [&] (int) { viewer.refreshFromSelectedTrack (&group); }));

        juce::Image image (juce::Image::ARGB, viewerWidth, viewerHeight, true);

        const auto paintFull = [&] (int)
        {
            juce::Graphics g (image);
            viewer.paint (g);
        };

        // The cursor walks across the view one pixel per run.
        const auto paintStrip = [&] (int run)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (run % (viewerWidth - 2), 0, 2, viewerHeight);
            viewer.paint (g);
        };

        print ("full paint, span 1", measure (runs, paintFull));
        print ("2-px strip paint, span 1", measure (runs * 4, paintStrip));

        // Zoomed about the centre (the transport has no source); the scroll
        // bar reports the new offset on the message loop.
        zoomSlider.setValue (0.9, juce::sendNotificationSync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        std::printf ("(span %.2f from offset %.2f)\n", viewer.getSpan(), viewer.getOffset());

        print ("full paint, span 0.1", measure (runs, paintFull));
        print ("2-px strip paint, span 0.1", measure (runs * 4, paintStrip));

        zoomSlider.removeListener (&viewer);
    }

    workingFolder.deleteRecursively();
    return 0;
}
