/*
 * Runs one group's analysis as a job. run snapshots each track's record, flags and overviews.
 * analyse then sizes everything from the sample rate and longest active track, loads per-rate data
 * files, and reads every active track in a first pass into a stacked mel spectrogram and reference
 * frames. That spectrogram is factorised, the basis is interpolated to bins, and a second pass
 * resynthesises close-microphone tracks into layers and residuals. Each track goes to a writer
 * thread that adds it to a new randomly named file, and only one writer runs at a time. On failure
 * or stop, restoreGroup deletes that file and puts the snapshots back.
 */
#include "engine/analysis/GroupAnalysis.h"

#include "engine/analysis/AnalysisDataFiles.h"
#include "engine/analysis/Factorisation.h"
#include "engine/analysis/MelFrontEnd.h"
#include "engine/files/FilePaths.h"
#include "engine/storage/GroupStorageLayout.h"
#include "engine/storage/RandomName.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

// Track k's layer k receives component k, so the slots and components must agree in count.
static_assert (Track::numLayerSlots == GroupAnalysis::numComponents, "every component needs a layer slot");

struct GroupAnalysis::TrackSnapshot
{
    juce::WeakReference<Track> track;
    TrackRecord record;
    std::vector<std::vector<float>> overviews;
};

namespace
{
    // Every overview a track keeps, in a fixed order; null where there is none.
    std::vector<float*> getOverviews (Track& track)
    {
        // restoreGroup matches snapshots to these pointers by index, so the order here must be the
        // same on both calls.
        std::vector<float*> overviews { track.getOverview() };

        for (int slot = 0; slot < Track::numStoredLayers; ++slot)
            overviews.push_back (track.getLayerOverview (slot));

        overviews.push_back (track.getProcessedOverview());
        overviews.push_back (track.getResidualOverview());
        return overviews;
    }

    bool allFinite (const std::vector<float>& values)
    {
        return std::all_of (values.begin(), values.end(), [] (float x) { return std::isfinite (x); });
    }

    template <typename Vector>
    void release (Vector& v)
    {
        // Swapping with an empty vector gives up the capacity; clear would keep it.
        Vector().swap (v);
    }
}

//==============================================================================
std::optional<GroupAnalysis::Values> GroupAnalysis::computeValues (double sampleRate, int numActiveTracks,
                                                                   int numCloseMicTracks, int numTomTracks,
                                                                   juce::int64 length)
{
    // Rates without data files give nullopt.
    const auto* rate = findAnalysisDataRate (sampleRate);

    if (rate == nullptr)
        return std::nullopt;

    Values v;
    v.sampleRate = sampleRate;
    v.transformSize = rate->transformSize;
    v.hopSize = rate->getHopSize();
    v.templateLength = rate->templateLength;
    v.numBins = rate->getNumBins();
    v.numActiveTracks = numActiveTracks;
    v.numCloseMicTracks = numCloseMicTracks;
    v.numTomTracks = numTomTracks;
    v.length = length;

    // Both comparisons are strict: exactly one minute, or one and a half,
    // stays below.
    v.numReferenceFrames = sampleRate * (60.0 * referenceMinutes) < (double) length ? 150 : 50;
    v.useTemplates = numTomTracks > 0 && sampleRate * ((double) templateMinutes * 60.0) < (double) length;
    v.prependLength = v.useTemplates ? (juce::int64) templateCopies * numTomTracks * v.templateLength : 0;
    // Example: length 48000, hop 512, transform 2048, no prepend: 48000 / 512 = 93, plus 1, plus 2
    // * 4 = 102 frames.
    v.numFrames = (v.prependLength + length) / v.hopSize + 1 + 2 * (v.transformSize / v.hopSize);
    // Rounds down when the prepend is not a whole number of hops.
    v.prependFrames = v.prependLength / v.hopSize;
    return v;
}

GroupAnalysis::GroupAnalysis (Group& groupToAnalyse, const juce::File& folder, int threads)
    : group (&groupToAnalyse),
      analysisFolder (folder),
      numThreads (threads > 0 ? threads : (int) std::max (1u, std::thread::hardware_concurrency()))
{
}

GroupAnalysis::~GroupAnalysis()
{
    // The writer thread uses the group and a track, so it is joined before anything else is torn
    // down.
    waitForWriter();
    freeBuffers();
}

//==============================================================================
JobOutcome GroupAnalysis::run (const JobControl& controlToUse)
{
    control = controlToUse;
    // Every flag is reset, so one object can run more than once.
    failed = readFailed = writeFailed = cancelled = false;
    problem = {};
    createdPendingFile = false;

    if (group == nullptr)
    {
        failed = true;
        problem = "the group is gone";
        return JobOutcome::failed;
    }

    // What a failed analysis puts back: the flags, the records (which the
    // writes point into the new file, and which hold the knobs the analysis
    // resets), the overviews and whether the group was changed.
    snapshots.clear();
    wasModified = group->isModified();

    for (int i = 0; i < group->getNumTracks(); ++i)
    {
        if (auto* track = group->getTrack (i).get())
        {
            track->setProcessedFlag (track->isProcessed());

            TrackSnapshot snapshot { track, track->getRecord(), {} };

            for (auto* overview : getOverviews (*track))
                snapshot.overviews.emplace_back (overview, overview == nullptr ? overview : overview + Track::overviewSize);

            snapshots.push_back (std::move (snapshot));
        }
    }

    previousPendingPath = group->getPendingStoragePath();
    previousSavedFolder = group->getSavedFolder();
    // The knobs are reset only after the records were copied, so the snapshots hold the values
    // from before the reset.
    group->resetKnobsForAnalysis();

    // Track after track frees and allocates buffers of the same sizes.
    const LargeBufferPool::Retention keepFreedBuffers;
    const bool analysed = analyse();

    if (! analysed)
    {
        restoreGroup();
        // A stop is reported as cancelled, not failed.
        failed = ! cancelled;
    }

    freeBuffers();
    snapshots.clear();

    if (analysed)
        return JobOutcome::completed;

    return cancelled ? JobOutcome::cancelled : JobOutcome::failed;
}

void GroupAnalysis::restoreGroup()
{
    // The writer is joined before the file it writes is deleted or its track is touched.
    waitForWriter();
    releaseCurrentTrackLayers();

    // Only a file this run created is deleted; beginTrackPass put its path into the group.
    if (createdPendingFile)
        fileFromPath (group != nullptr ? group->getPendingStoragePath() : juce::String()).deleteFile();

    createdPendingFile = false;

    if (group == nullptr)
        return;

    for (auto& snapshot : snapshots)
    {
        auto* track = snapshot.track.get();

        // Tracks destroyed since the snapshot are skipped through their weak reference.
        if (track == nullptr)
            continue;

        track->restoreProcessedFlag();
        track->getRecord() = snapshot.record;
        track->freeLayerBuffers();

        const auto overviews = getOverviews (*track);

        for (size_t i = 0; i < overviews.size(); ++i)
            if (overviews[i] != nullptr && snapshot.overviews[i].size() == (size_t) Track::overviewSize)
                std::copy (snapshot.overviews[i].begin(), snapshot.overviews[i].end(), overviews[i]);
    }

    // With the records back, the order refreshes the knobs the audio reads.
    group->restoreOrderAfterFailedAnalysis();
    group->setModified (wasModified);
    group->setPendingStoragePath (previousPendingPath);

    // The never-saved flag is read before setSavedFolder and applied again after it, so that call
    // cannot leave it changed; beginTrackPass does the same.
    const bool neverSaved = group->isNeverSaved();
    group->setSavedFolder (previousSavedFolder);
    group->setNeverSaved (neverSaved);
}

void GroupAnalysis::freeBuffers()
{
    for (auto* v : { &window, &melBank, &interpolationVector, &highTomTemplate, &lowTomTemplate, &floorTomTemplate })
        release (*v);

    for (auto* v : { &frames, &spectra, &magnitudes, &stacked })
        release (*v);

    for (auto* v : { &paddedSignal, &basis, &activations, &componentSpectra, &prependResynthesis })
        release (*v);

    release (references);
    release (referenceCounts);
    synthesis.reset();
}

bool GroupAnalysis::shouldExit()
{
    // Sticky: once a stop is seen, every later call returns true.
    cancelled = cancelled || control.stopRequested();
    return cancelled;
}

void GroupAnalysis::setProgress (double value)
{
    // Stage arithmetic can overshoot slightly, so progress is capped at 1.
    control.setProgress (std::min (1.0, value));
}

JobControl GroupAnalysis::forStage (double start, double end)
{
    // The stage's stop check goes through shouldExit, so a stop seen inside the factorisation also
    // sets cancelled.
    return JobControl { [this] (double value) { setProgress (value); }, [this] { return shouldExit(); } }
               .forStage (start, end);
}

bool GroupAnalysis::fail (const juce::String& why)
{
    problem = why;
    // Returns false, so a caller can write return fail (...).
    return false;
}

//==============================================================================
bool GroupAnalysis::analyse()
{
    if (! setParametersForSampleRate (group->getSampleRate()))
        return fail ("unsupported sample rate " + juce::String (group->getSampleRate()));

    if (values.numActiveTracks == 0 || values.numCloseMicTracks == 0 || values.length <= 0)
        return fail ("no close-microphone track to analyse");

    allocateBuffers();

    if (! loadDataFiles (values.sampleRate) || ! runFirstPass())
        return false;

    // Each active track contributes numMelBands rows, stacked in track order.
    const auto numRows = numMelBands * values.numActiveTracks;
    basis.assign ((size_t) numRows * numComponents, 0.0f);
    activations.assign ((size_t) numComponents * (size_t) values.numFrames, 0.0f);

    if (shouldExit())
        return false;

    // The default seed is used, so the same input always starts from the same W and H.
    Factorisation::makeStartValues (basis.data(), numRows, numComponents, activations.data(), values.numFrames);

    if (shouldExit())
        return false;

    // The first pass's buffers are done with; their blocks fit nothing later.
    release (frames);
    release (spectra);
    release (magnitudes);
    LargeBufferPool::releaseKeptBlocks();

    {
        Factorisation factorisation (numThreads);
        Factorisation::Settings settings;
        settings.continuityWeight = continuityWeight;
        settings.epsilon = epsilon;
        settings.numIterations = numIterations;

        // false means a stop or unfactorisable sizes, and shouldExit tells them apart. Progress
        // from 0.1 to 0.6 belongs to this stage; the first pass ends at 0.1 and the second starts
        // at 0.6.
        if (! factorisation.factorise (stacked.data(), basis.data(), activations.data(), numRows, values.numFrames,
                                       numComponents, settings, forStage (0.1, 0.6)))
            return shouldExit() ? false : fail ("the spectrogram cannot be factorised");
    }

    if (shouldExit())
        return false;

    // The stacked spectrogram was only the factorisation's input.
    release (stacked);
    LargeBufferPool::releaseKeptBlocks();

    if (shouldExit())
        return false;

    synthesis = std::make_unique<LayerSynthesis> (values.transformSize, values.hopSize, numComponents, numThreads);
    // Per component, the bins of all active tracks follow one another; track i's bins start at i *
    // numBins, and components are numActiveTracks * numBins apart.
    componentSpectra.assign ((size_t) values.numBins * numComponents * (size_t) values.numActiveTracks, 0.0f);
    LayerSynthesis::interpolateBasis (basis.data(), numMelBands, values.numActiveTracks, numComponents,
                                      interpolationVector.data(), values.numBins, componentSpectra.data());

    if (values.useTemplates)
        prependResynthesis.assign ((size_t) values.prependLength, 0.0f);

    if (shouldExit())
        return false;

    // Second pass: every active track is written into the new file, the
    // close-microphone tracks with their layers.
    closeMicTracksDone = activeTracksDone = 0;
    // This pass creates the pending file, and every track read from here on is written into it.
    auto* track = beginTrackPass (true);

    if (track == nullptr)
        return fail (problem.isNotEmpty() ? problem : juce::String ("no track could be read"));

    if (shouldExit())
        return false;

    while (track != nullptr)
    {
        const bool closeMicrophone = isCloseMicrophone (track->getDrumType());

        if (closeMicrophone)
        {
            // The bool result is not used here; a failed arrangement is collected in failed and
            // reported after all tracks are written.
            synthesiseTrack (*track, activeTracksDone, closeMicTracksDone++);

            if (shouldExit())
                return false;
        }

        track = finishCurrentTrack();

        // The writer is joined before leaving, so restoreGroup does not race with it.
        if (readFailed || writeFailed)
        {
            waitForWriter();
            return false;
        }

        // A stop is checked here only after close-microphone tracks, whose synthesis is the slow
        // part.
        if (closeMicrophone && shouldExit())
            return false;
    }

    if (failed)
        return fail ("a layer holds samples that are not finite");

    return finishAnalysis();
}

bool GroupAnalysis::setParametersForSampleRate (double sampleRate)
{
    if (findAnalysisDataRate (sampleRate) == nullptr)
        return false;

    // The longest active track too: a track of another rate is not counted
    // by the group's length, and would not fit the buffers.
    auto length = group->getTotalLength();

    for (int i = 0; i < group->getNumTracks(); ++i)
        if (auto* track = group->getTrack (i).get(); track != nullptr && ! track->isRemoved())
            length = std::max (length, track->getLength());

    // The rate was found just above, so computeValues returns a value here.
    values = *computeValues (sampleRate, group->getNumActiveTracks(), group->getNumCloseMicTracks(),
                             group->getNumTomTracks(), length);
    return true;
}

void GroupAnalysis::allocateBuffers()
{
    const auto n = (size_t) values.transformSize;
    const auto bins = (size_t) values.numBins;
    const auto numFrames = (size_t) values.numFrames;

    // Written whole by the first pass, on its worker threads.
    frames.resize (numFrames * n);
    spectra.resize (2 * numFrames * bins);
    magnitudes.resize (numFrames * bins);
    stacked.resize ((size_t) numMelBands * (size_t) values.numActiveTracks * numFrames);
    // Each close-microphone track gets numReferenceFrames slots; referenceCounts keeps how many it
    // filled.
    references.assign ((size_t) values.numCloseMicTracks * (size_t) values.numReferenceFrames, 0);
    referenceCounts.assign ((size_t) values.numCloseMicTracks, 0);

    if (values.useTemplates)
        paddedSignal.assign ((size_t) (values.prependLength + values.length), 0.0f);
}

bool GroupAnalysis::loadDataFiles (double sampleRate)
{
    const auto* rate = findAnalysisDataRate (sampleRate);

    if (rate == nullptr)
        return fail ("unsupported sample rate");

    int k = 0;

    for (auto kind : analysisDataKindsInLoadOrder)
    {
        // Progress moves from 0 to 0.05 across the data files.
        setProgress (0.05 * ++k / 7.0);

        // Any kind not named here is read into melBank.
        auto& destination = kind == AnalysisDataKind::highTomTemplate ? highTomTemplate
                          : kind == AnalysisDataKind::lowTomTemplate ? lowTomTemplate
                          : kind == AnalysisDataKind::floorTomTemplate ? floorTomTemplate
                          : kind == AnalysisDataKind::window ? window
                          : kind == AnalysisDataKind::interpolationVector ? interpolationVector
                          : melBank;

        const auto path = resolveDataFilePath (getAnalysisDataFilePath (*rate, kind));
        // The size comes from the rate's table, and the buffer is zeroed before the read.
        destination.assign ((size_t) getAnalysisDataFloatCount (*rate, kind), 0.0f);

        // An analysis on zeros or garbage would look like success.
        if (! readDataFile (path, destination.data(), (int) destination.size()))
            return fail ("the data file " + path + " is missing or unreadable");

        if (! allFinite (destination))
            return fail ("the data file " + path + " holds values that are not numbers");

        if (shouldExit())
            return false;
    }

    setProgress (0.05);
    return true;
}

const float* GroupAnalysis::getTemplateFor (DrumType type) const
{
    switch (type)
    {
        case DrumType::highTom:  return highTomTemplate.data();
        case DrumType::lowTom:   return lowTomTemplate.data();
        case DrumType::floorTom: return floorTomTemplate.data();
        // Types other than the three toms get no template.
        default:                 return nullptr;
    }
}

bool GroupAnalysis::runFirstPass()
{
    MelFrontEnd frontEnd (values.transformSize, values.hopSize, numThreads);
    const auto numRows = numMelBands * values.numActiveTracks;
    auto* track = beginTrackPass (false);

    if (track == nullptr)
        return fail (problem.isNotEmpty() ? problem : juce::String ("no track could be read"));

    if (shouldExit())
        return false;

    int closeMicIndex = 0;

    // t counts active tracks. Track t's mel rows start at row t * numMelBands in columns of
    // numRows floats.
    for (int t = 0; track != nullptr && t < values.numActiveTracks; ++t)
    {
        const float* signal = track->getSamples();
        auto signalLength = values.length;

        if (values.useTemplates)
        {
            // The prepend region keeps what the tracks before left in it.
            MelFrontEnd::writePaddedSignal (paddedSignal.data(), values.prependLength,
                                                 getTemplateFor (track->getDrumType()), values.templateLength,
                                                 templateCopies, track->getSamples(), values.length);
            signal = paddedSignal.data();
            signalLength += values.prependLength;
        }

        // The index is capped, so a close-microphone track beyond the counted number writes no
        // references.
        const bool closeMicrophone = isCloseMicrophone (track->getDrumType()) && closeMicIndex < values.numCloseMicTracks;
        auto* trackReferences = closeMicrophone ? references.data() + (size_t) closeMicIndex * (size_t) values.numReferenceFrames
                                                : nullptr;

        const auto numPicked = frontEnd.analyseTrack (signal, signalLength, values.numFrames, window.data(), melBank.data(),
                                                      numMelBands, { frames.data(), spectra.data(), magnitudes.data() },
                                                      stacked.data() + (size_t) t * numMelBands, numRows,
                                                      values.prependFrames, trackReferences, values.numReferenceFrames);

        // The number picked is what the second pass reads as that track's reference count.
        if (closeMicrophone)
            referenceCounts[(size_t) closeMicIndex++] = numPicked;

        if (shouldExit())
            return false;

        track = advanceToNextTrack();

        if (readFailed)
            return false;

        setProgress (0.05 + 0.05 * t / (double) values.numActiveTracks);

        if (shouldExit())
            return false;
    }

    // When the loop ends on the count, the last track read is still allocated; it is freed here.
    releaseCurrentTrackLayers();
    return ! shouldExit();
}

bool GroupAnalysis::synthesiseTrack (Track& track, int activeIndex, int closeMicIndex)
{
    // Example: 4 active tracks, index 1, fraction 0.5 gives 0.6 + 0.4 * 1.5 / 4 = 0.75.
    const auto stage = [this, activeIndex] (double fraction)
    {
        setProgress (0.6 + 0.4 * (activeIndex + fraction) / values.numActiveTracks);
    };

    stage (1.0 / 12.0);

    const auto* samples = track.getSamples();
    const float* signal = samples;
    auto signalLength = values.length;

    if (values.useTemplates)
    {
        std::memcpy (paddedSignal.data() + values.prependLength, samples, sizeof (float) * (size_t) values.length);
        signal = paddedSignal.data();
        signalLength += values.prependLength;
    }

    float* layers[numComponents];

    for (int k = 0; k < numComponents; ++k)
        layers[k] = track.getLayer (k);

    LayerSynthesis::ComponentInput input;
    input.signal = signal;
    input.signalLength = signalLength;
    input.numFrames = values.numFrames;
    input.window = window.data();
    input.componentSpectra = componentSpectra.data() + (size_t) activeIndex * (size_t) values.numBins;
    input.componentStride = (std::int64_t) values.numActiveTracks * values.numBins;
    input.activations = activations.data();
    // This close-microphone track's references and count from the first pass.
    input.references = references.data() + (size_t) closeMicIndex * (size_t) values.numReferenceFrames;
    input.numReferences = referenceCounts[(size_t) closeMicIndex];
    input.firstReferenceFrame = values.prependFrames;
    input.outputStart = values.prependLength;
    input.outputLength = values.length;
    input.epsilon = epsilon;

    const auto scores = synthesis->synthesiseComponents (input, layers, values.useTemplates ? prependResynthesis.data() : nullptr,
                                                        stage);

    // The next close-microphone track frames what the last component left
    // in the prepend region.
    if (values.useTemplates)
        std::copy (prependResynthesis.begin(), prependResynthesis.end(), paddedSignal.begin());

    LayerSynthesis::TrackFacts facts;
    facts.type = track.getDrumType();
    facts.groupHasHiHat = group->hasHiHatTrack();
    facts.groupHasKick = group->hasKickTrack();
    facts.groupHasSnare = group->hasSnareTrack();
    facts.similarityThreshold = similarityThreshold;
    facts.epsilon = epsilon;

    const auto arrangement = synthesis->arrangeLayers (layers, samples, values.length, scores, facts, stage);
    // failed accumulates across tracks; analyse checks it after the loop.
    failed = failed || arrangement.failed;
    return ! arrangement.failed;
}

//==============================================================================
Track* GroupAnalysis::beginTrackPass (bool createFile)
{
    if (group == nullptr || group->getNumActiveTracks() == 0)
        return nullptr;

    secondPass = createFile;

    if (createFile)
    {
        const auto& folder = analysisFolder;

        if (! folder.createDirectory())
        {
            problem = "cannot create the folder " + folder.getFullPathName();
            return nullptr;
        }

        auto file = folder.getChildFile (makeRandomName());

        // Random names are drawn until one is not yet used.
        while (file.exists())
            file = folder.getChildFile (makeRandomName());

        if (! file.create())
        {
            problem = "cannot create " + file.getFullPathName();
            return nullptr;
        }

        createdPendingFile = true;
        group->setPendingStoragePath (file.getFullPathName());

        const bool neverSaved = group->isNeverSaved();
        // The saved folder becomes the analysis folder's parent.
        group->setSavedFolder (folder.getParentDirectory().getFullPathName());
        group->setNeverSaved (neverSaved);
    }

    // currentTrack indexes all of the group's tracks, removed ones included; the first one not
    // removed is read.
    for (currentTrack = 0; currentTrack < group->getNumTracks(); ++currentTrack)
        if (auto* track = group->getTrack (currentTrack).get(); track != nullptr && ! track->isRemoved())
            return readCurrentTrack();

    return nullptr;
}

Track* GroupAnalysis::readCurrentTrack()
{
    auto* track = group->getTrack (currentTrack).get();

    if (track == nullptr)
        return nullptr;

    // The group's file still holds the tracks in their order before the
    // analysis sorted them: the track's own record says where its samples are.
    const auto storagePath = group->getStoragePath();
    int storedIndex = -1;
    bool storedProcessed = false;

    {
        // The group's file is opened again for each track. The first stored record with the same
        // sample offset and length gives the index.
        TarvolinFormatReader reader (fileFromPath (storagePath).createInputStream().release());
        const auto& own = track->getRecord();

        for (int i = 0; reader.isValid() && i < reader.getNumRecords(); ++i)
        {
            const auto& stored = reader.getRecords()[(size_t) i];

            if (stored.sampleOffset == own.sampleOffset && stored.length == own.length)
            {
                storedIndex = i;
                storedProcessed = stored.processed != 0;
                break;
            }
        }
    }

    // Buffers of the analysis length, whatever the track's own: it is read
    // into their start and the rest stays zero.
    if (storedProcessed || (secondPass && isCloseMicrophone (track->getDrumType())))
        track->allocateLayerBuffers (values.length);
    else
        track->allocateSampleBuffer (values.length);

    // No matching record leaves storedIndex at -1 and fails the read.
    if (storedIndex < 0 || track->readSourceSamples (storedIndex, storagePath) != JobOutcome::completed)
    {
        readFailed = true;
        problem = "cannot read the samples of " + track->getPath() + " from " + storagePath;
        return nullptr;
    }

    // Float files may hold NaN or infinity; one such sample would spoil
    // every frame it falls in.
    auto* samples = track->getSamples();

    for (juce::int64 i = 0; i < values.length; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;

    return track;
}

Track* GroupAnalysis::advanceToNextTrack()
{
    // Frees the track just finished, unless the writer now owns it.
    releaseCurrentTrackLayers();

    if (group == nullptr)
        return nullptr;

    const auto numTracks = group->getNumTracks();

    for (++currentTrack; currentTrack < numTracks; ++currentTrack)
        if (auto* track = group->getTrack (currentTrack).get(); track != nullptr && ! track->isRemoved())
            return readCurrentTrack();

    // Left past the last index once no track remains.
    currentTrack = numTracks;
    return nullptr;
}

void GroupAnalysis::releaseCurrentTrackLayers()
{
    // A track with the writer is freed by the writer.
    if (group != nullptr && ! currentTrackWithWriter)
        if (auto* track = group->getTrack (currentTrack).get())
            track->freeLayerBuffers();

    // Cleared after one skipped release, so only the track just handed to the writer is spared.
    currentTrackWithWriter = false;
}

Track* GroupAnalysis::finishCurrentTrack()
{
    auto* track = group != nullptr ? group->getTrack (currentTrack).get() : nullptr;

    if (track == nullptr)
        return advanceToNextTrack();

    // The index is taken before advanceToNextTrack changes currentTrack.
    const auto j = currentTrack;
    const auto activeIndex = activeTracksDone++;
    const auto stage = [this, activeIndex] (double fraction)
    {
        setProgress (0.6 + 0.4 * (activeIndex + fraction) / values.numActiveTracks);
    };

    // Close-microphone tracks get a residual and are marked processed; every other track is marked
    // unprocessed.
    if (isCloseMicrophone (track->getDrumType()))
    {
        float* layers[numComponents];

        for (int k = 0; k < numComponents; ++k)
            layers[k] = track->getLayer (k);

        synthesis->formResidual (layers, track->getSamples(), values.length);
        stage (0.75);
        track->setProcessedFlag (true);
    }
    else
    {
        track->setProcessedFlag (false);
    }

    // Overviews are computed before the handover, so the writer writes the new ones.
    track->computeOverview();
    track->updateProcessedOverview();

    // The track goes to the writer once the one before is in the file: the
    // region offsets follow from the records of the tracks before it.
    if (! waitForWriter())
        return nullptr;

    // Clamped to [0, values.length], the size of the buffers allocated in readCurrentTrack.
    const auto length = std::clamp (track->getLength(), (juce::int64) 0, values.length);
    currentTrackWithWriter = true;
    // The path is captured by value now. The thread frees the track's buffers when done, which is
    // why currentTrackWithWriter is set.
    writer = std::thread ([this, track, j, path = group->getPendingStoragePath(), length]
                          {
                              writeTrack (*track, j, path, length);
                          });

    stage (1.0);
    return advanceToNextTrack();
}

void GroupAnalysis::writeTrack (Track& track, int index, juce::String pendingPath, juce::int64 length)
{
    bool written = true;

    // Written in pieces of samplesPerPiece, stopping at the first failure. Example: 2.5 pieces'
    // worth takes three writes, the last one half long.
    for (juce::int64 start = 0; start < length && written; start += GroupStorageLayout::samplesPerPiece)
        written = group->writeTrackSamples (pendingPath, index, index, start,
                                            std::min<juce::int64> (GroupStorageLayout::samplesPerPiece, length - start));

    written = written && group->writeTrackOverviews (pendingPath, index, index);
    // The buffers are freed whether or not the write succeeded.
    track.freeLayerBuffers();

    if (! written)
        writeFailed = true;
}

bool GroupAnalysis::waitForWriter()
{
    if (writer.joinable())
        writer.join();

    // A message is set only if no earlier one exists.
    if (writeFailed && problem.isEmpty())
        problem = "cannot write a track into " + (group != nullptr ? group->getPendingStoragePath() : juce::String());

    return ! writeFailed;
}

bool GroupAnalysis::finishAnalysis()
{
    if (! waitForWriter())
        return false;

    const auto pendingPath = group->getPendingStoragePath();

    // The new file carries the analysed tag; the group moves onto it only
    // once it is complete.
    const bool wasAnalysed = group->isAnalysed();
    // The trailer carries the analysed tag, so it is set before writing, and put back if the write
    // fails.
    group->setAnalysed (true);

    if (! group->writeStorageTrailer (pendingPath))
    {
        group->setAnalysed (wasAnalysed);
        return fail ("cannot write the trailer of " + pendingPath);
    }

    // The file now belongs to the group and is no longer deleted on a later restore.
    createdPendingFile = false;
    // The old storage path is passed to setFileName before the group switches to the new file.
    group->setFileName (group->getStoragePath());
    group->setStoragePath (pendingPath);
    group->setNeverSaved (true);
    group->openStorageReader (true);
    group->setNeedsAnalysis (true);
    group->setAnalysed (true);
    return true;
}
