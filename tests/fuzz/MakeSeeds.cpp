// Writes the seed corpus of every fuzz target with the tests' own fixture
// code: valid group storage files, audio files of every basic format,
// settings files, analysis data files and audio device setup files.
// Usage: tarvolin_fuzz_seeds FOLDER (one subfolder per target)

#include "engine/analysis/TarvolinDataFileStore.h"
#include "support/AudioFileBytes.h"
#include "support/FakeAudioDevices.h"
#include "support/StorageTestFiles.h"
#include "support/TestAudioFiles.h"
#include "ui/settings/AudioDeviceSetupFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <cstdio>

namespace
{
    // Writes four group storage files through writeGroupFile: an empty group, one and two plain
    // tracks, and one processed track. It returns false if any write fails.
    bool writeStorageSeeds (const juce::File& folder)
    {
        using namespace StorageTestFiles;
        // Each write is placed before "&& ok", so it still runs after an earlier failure; "ok &&"
        // first would skip the rest.
        bool ok = true;

        // Short tracks keep the inputs small; the loader does not mind.
        auto plain = makeTrack ("/drums/Kick In.wav", 40, false, 0);
        auto second = makeTrack ("/drums/Snare.wav", 30, false, 1);
        auto processed = makeTrack ("/drums/Tom 1.wav", 12, true, 2);
        // Metadata strings on the first track let the seeds carry metadata text for the loader to
        // read back.
        plain->getMetadata().set ("bwav description", "kick");
        plain->getMetadata().set ("MetaDataSource", "WAV");
        // The second track's record gets chosen focus, fine and drum-type values, so those fields
        // appear in a seed.
        second->getRecord().focusA = 2.5f;
        second->getRecord().fineA = 0.25f;
        second->getRecord().drumType = 4;

        ok = writeGroupFile (folder.getChildFile ("empty.vrk"), {}, "Group-1", {}, false) && ok;
        ok = writeGroupFile (folder.getChildFile ("one-plain.vrk"), { plain.get() }, "Drums", { 0 }, false) && ok;
        ok = writeGroupFile (folder.getChildFile ("two-plain.vrk"), { plain.get(), second.get() }, "Drums", { 1, 0 }, false) && ok;
        ok = writeGroupFile (folder.getChildFile ("processed.vrk"), { processed.get() }, "Analysed", { 0 }, true) && ok;
        return ok;
    }

    // Writes audio seeds in four groups: files from the framework's writers built from recipes,
    // hand-built chunk layouts, hostile files, and a FLAC copy whose total sample count is
    // rewritten.
    bool writeAudioSeeds (const juce::File& folder)
    {
        using TestAudioFiles::Recipe;
        bool ok = true;

        // JUCE's WAV writer turns these metadata keys into bext, LIST INFO and cue-label chunks
        // for bwav.wav.
        juce::StringPairArray bwav;
        bwav.set (juce::WavAudioFormat::bwavDescription, "snare top");
        bwav.set (juce::WavAudioFormat::bwavOriginator, "Tarvolin");
        bwav.set (juce::WavAudioFormat::riffInfoArtist, "Drummer");
        bwav.set ("NumCueLabels", "1");
        bwav.set ("CueLabel0Identifier", "1");
        bwav.set ("CueLabel0Text", "hit");

        struct Seed { const char* name; Recipe recipe; };
        const Seed seeds[] = {
            { "mono16.wav",    { 1, 44100.0, 16, 64 } },
            { "stereo24.wav",  { 2, 48000.0, 24, 48 } },
            { "mono8.wav",     { 1, 44100.0, 8, 32 } },
            { "mono32.wav",    { 1, 96000.0, 32, 32 } },
            { "three24.wav",   { 3, 44100.0, 24, 16 } },
            { "bwav.wav",      { 1, 44100.0, 16, 20, TestAudioFiles::defaultGenerator, bwav } },
            { "mono16.aif",    { 1, 44100.0, 16, 64 } },
            { "stereo24.aiff", { 2, 88200.0, 24, 40 } },
            { "mono16.flac",   { 1, 44100.0, 16, 600 } },
            { "stereo24.flac", { 2, 48000.0, 24, 300 } },
            { "mono.ogg",      { 1, 44100.0, 16, 600 } },
            { "stereo.ogg",    { 2, 48000.0, 16, 600 } },
        };

        for (const auto& seed : seeds)
        {
            // A failed write is named on stderr, and the loop goes on with the next seed.
            if (! TestAudioFiles::write (folder.getChildFile (seed.name), seed.recipe))
            {
                std::fprintf (stderr, "could not write %s\n", seed.name);
                ok = false;
            }
        }

        // Shapes the framework's writers do not make: its readers' other paths.
        using namespace AudioFileBytes;
        // Builds the body of a LIST INFO chunk. writeInt writes little-endian, as RIFF needs, and
        // 6 counts the five letters plus the terminating zero.
        juce::MemoryOutputStream info;
        info.write ("INFOIART", 8);
        info.writeInt (6);
        info.write ("Drums\0", 6);
        // Builds the body of an adtl list with one labl entry: size 8 is the 4-byte cue identifier
        // 1 plus the 4 bytes of "hit" and its zero.
        juce::MemoryOutputStream labels;
        labels.write ("adtllabl", 8);
        labels.writeInt (8);
        labels.writeInt (1);
        labels.write ("hit\0", 4);
        // Builds an AIFF MARK body in big-endian order: a marker count of 1, marker identifier 1,
        // position 10, then a length byte of 3 before the three name letters.
        juce::MemoryOutputStream marks;
        marks.writeShortBigEndian (1);
        marks.writeShortBigEndian (1);
        marks.writeIntBigEndian (10);
        marks.writeByte (3);
        marks.write ("hit", 3);

        // The second argument of wavData and aiffSound matches the frame size. For example, fl32
        // stereo is 2 channels × 4 bytes = 8, and 24-bit mono is 3. 0xfffe is the
        // WAVE_FORMAT_EXTENSIBLE format tag.
        const std::pair<const char*, juce::MemoryBlock> built[] {
            { "float-extensible.wav", wav ({ wavFormat (0xfffe, 2, 48000, 32, true), wavData (20, 8) }) },
            { "rf64.wav", wav ({ rf64Sizes (100, 40), wavFormat (1, 1, 44100, 16), wavData (20, 2, 0xffffffffu) }, "RF64") },
            { "metadata.wav", wav ({ wavFormat (1, 1, 44100, 16), chunk ("LIST", info.getMemoryBlock()),
                                     chunk ("LIST", labels.getMemoryBlock()), chunk ("iXML", bytes ("<BWFXML/>", 9)),
                                     chunk ("bext", juce::MemoryBlock (610, true)), wavData (20, 2) }) },
            { "sowt.aif", aiff ({ aiffCommon (1, 20, 16, 44100.0, "sowt"), aiffSound (20, 2) }, "AIFC") },
            { "fl32.aif", aiff ({ aiffCommon (2, 10, 32, 96000.0, "fl32"), aiffSound (10, 8) }, "AIFC") },
            { "markers.aif", aiff ({ aiffCommon (1, 20, 24, 44100.0), chunk ("MARK", marks.getMemoryBlock()), aiffSound (20, 3) }) },
        };

        for (const auto& [name, content] : built)
            ok = folder.getChildFile (name).replaceWithData (content.getData(), content.getSize()) && ok;

        // The shapes the loaders once failed on, so that every run meets them.
        const auto cutWav = wav ({ wavFormat (1, 1, 44100, 16), wavData (200, 2) });
        // The AIFF case declares 2 channels of 24000 bits, which is 48000 bits per frame, but
        // gives only a 6-byte sound chunk. The cut WAV declares 200 frames × 2 bytes = 400 data
        // bytes but loses its last 100.
        const std::pair<const char*, juce::MemoryBlock> hostile[] {
            { "bext-of-4-gib.wav", wav ({ wavFormat (1, 1, 44100, 16), chunk ("bext", juce::MemoryBlock (6, true), 0xffffffffu) }) },
            { "frame-of-48000-bits.aif", aiff ({ aiffCommon (2, 10, 24000, 44100.0), aiffSound (1, 6) }) },
            { "cut-in-its-data.wav", juce::MemoryBlock (cutWav.getData(), cutWav.getSize() - 100) },
            { "rf64-of-2-to-62-bytes.wav", wav ({ rf64Sizes (400, std::int64_t (1) << 62), wavFormat (1, 1, 44100, 16), wavData (100, 2, 0xffffffffu) }, "RF64") },
        };

        for (const auto& [name, content] : hostile)
            ok = folder.getChildFile (name).replaceWithData (content.getData(), content.getSize()) && ok;

        // This copy reads mono16.flac, which the recipe loop above has already written, and sets
        // its total sample count to 2^31. If any step in the chain fails, ok turns false.
        const auto claims = folder.getChildFile ("claims-2-to-31-samples.flac");
        juce::MemoryBlock flac;
        ok = folder.getChildFile ("mono16.flac").loadFileAsData (flac) && setFlacTotalSamples (flac, std::uint64_t (1) << 31)
             && claims.replaceWithData (flac.getData(), flac.getSize()) && ok;

        return ok;
    }

    // Writes XML settings files through juce::PropertiesFile, plus one file written as raw bytes
    // with keyword lists that are not UTF-8.
    bool writeSettingsSeeds (const juce::File& folder)
    {
        // Each entry is a keyword list: a key and a semicolon-separated string.
        const std::pair<const char*, const char*> defaults[] {
            { "kick", "kick; kik; kck; bd; bass_drum; bass_drm; bassdrum; bass" },
            { "snare", "snare; snr; sn" },
            { "tomHigh", "high; tom3; tom_3; tom 3; T3" },
            { "tomLow", "low; tom2; tom_2; tom 2; tom; T2" },
            { "tomFloor", "floor; flr; tom1; tom_1; tom 1; T1" },
            { "oh", "oh" },
            { "hiHat", "hh; hat" },
            { "other", "ride; cymbal" },
        };

        // The lambda sets the first numLists lists and then the extra pairs. Because extra comes
        // second, it overrides a key that is already set.
        auto write = [&folder] (const char* name, std::initializer_list<std::pair<const char*, const char*>> extra,
                                const std::pair<const char*, const char*>* lists, size_t numLists)
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile settings (folder.getChildFile (name), options);

            for (size_t i = 0; i < numLists; ++i)
                settings.setValue (lists[i].first, juce::String::fromUTF8 (lists[i].second));

            for (const auto& [key, value] : extra)
                settings.setValue (key, juce::String::fromUTF8 (value));

            return settings.saveIfNeeded();
        };

        bool ok = write ("defaults.config", {}, defaults, std::size (defaults));
        ok = write ("folders.config", { { "tempFileLocation", "/home/user/Scratch" }, { "exportPath", "" },
                                        { "RecentFiles", "/home/user/a.vrk\n/home/user/b.vrk" } },
                    defaults, std::size (defaults)) && ok;
        // Only the first two lists (kick and snare) are set, then both are replaced by values with
        // quotes, commas and empty items.
        ok = write ("quoted.config", { { "kick", "\"a,b\"; 'c;d'; kick" }, { "snare", "sn\xc3\xa4re, , ;" } },
                    defaults, 2) && ok;
        // With nullptr and a count of 0 the list loop does not run, so the file holds only an
        // empty kick list.
        ok = write ("empty-lists.config", { { "kick", "" } }, nullptr, 0) && ok;

        // Keyword lists that are not UTF-8, as the keyword parsing and the next
        // save once crashed on.
        const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                    "  <VALUE name=\"kick\" val=\"a;\xbb\"/>\n  <VALUE name=\"snare\" val=\",,\xfa,-,\"/>\n"
                                    "</PROPERTIES>\n";
        // The raw bytes go straight to the file, not through PropertiesFile, so the invalid bytes
        // land exactly as written.
        ok = folder.getChildFile ("damaged-lists.config").replaceWithData (damaged.data(), damaged.size()) && ok;
        return ok;
    }

    // Writes 1024 floats as a plain array and as two enciphered containers.
    bool writeDataFileSeeds (const juce::File& folder)
    {
        std::vector<float> plain (1024);

        // Each value is its index over 1024, so for example plain[512] is 0.5.
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = (float) i / 1024.0f;

        // 1024 floats of 4 bytes each make 4096 bytes.
        const auto numBytes = plain.size() * sizeof (float);
        bool ok = folder.getChildFile ("plain.dat").replaceWithData (plain.data(), numBytes);

        // Containers under each name the fuzz target reads them by.
        const TarvolinDataFileStore store ({ "./Resources/resources02/sinebell_1024_256.dat" });
        // Gets the value the store gives a file named sinebell_1024_256.dat, the name the
        // data-file fuzzer uses for its first pass.
        const auto window = store.getNameValue (juce::File ("/x/sinebell_1024_256.dat"));
        ok = store.writeEncipheredFile (folder.getChildFile ("window-container.dat"), plain.data(), numBytes, window) && ok;
        // This container holds only the first 100 bytes, 25 floats, under spareTag, whose
        // hexadecimal form is the fuzzer's other file name.
        ok = store.writeEncipheredFile (folder.getChildFile ("spare-container.dat"), plain.data(), 100, TarvolinDataFileStore::spareTag) && ok;
        return ok;
    }

    bool writeDeviceSetupSeeds (const juce::File& folder)
    {
        // Setups as the device manager stores them: the default device, and
        // another one with chosen outputs (none: no output), rate and buffer size.
        auto writeStored = [&folder] (const char* name, const juce::String& deviceName, bool defaultOutputs,
                                      std::initializer_list<int> outputs, double rate, int bufferSize)
        {
            // Each stored setup uses a fresh fake device manager started with 0 inputs, 2 outputs
            // and no saved state. A non-empty error string counts as failure.
            TestDeviceManager devices;

            if (devices.manager.initialise (0, 2, nullptr, false).isNotEmpty())
                return false;

            // Starting from the current setup keeps every field that is not set below.
            auto setup = devices.manager.getAudioDeviceSetup();
            setup.outputDeviceName = deviceName;
            setup.sampleRate = rate;
            setup.bufferSize = bufferSize;
            setup.useDefaultOutputChannels = defaultOutputs;
            // The output bits are cleared first, so an empty list with default outputs off selects
            // no output.
            setup.outputChannels.clear();

            for (auto channel : outputs)
                setup.outputChannels.setBit (channel);

            // Passing true marks the setup as chosen, and that is the state createStateXml saves;
            // a null state is treated as failure.
            if (devices.manager.setAudioDeviceSetup (setup, true).isNotEmpty())
                return false;

            const auto state = devices.manager.createStateXml();
            return state != nullptr && AudioDeviceSetupFile::write (folder.getChildFile (name), state.get());
        };

        bool ok = writeStored ("default.config", "Fake A", true, {}, 44100.0, 512);
        ok = writeStored ("chosen.config", "Fake B", false, { 2, 3 }, 48000.0, 256) && ok;
        ok = writeStored ("no-outputs.config", "Fake B", false, {}, 44100.0, 256) && ok;

        // What other programs' setups hold: one name for both directions, MIDI.
        const std::string other = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<DEVICESETUP deviceType=\"Test Driver\" audioDeviceName=\"Fake B\" audioDeviceRate=\"44100.5\"\n"
                                  "             audioDeviceBufferSize=\"512\" audioDeviceInChans=\"0\" audioDeviceOutChans=\"1\"\n"
                                  "             defaultMidiOutput=\"Synth\" defaultMidiOutputDevice=\"midi-1\">\n"
                                  "  <MIDIINPUT name=\"Keys\" identifier=\"midi-2\"/>\n</DEVICESETUP>\n";
        ok = folder.getChildFile ("other-program.config").replaceWithData (other.data(), other.size()) && ok;
        return ok;
    }
}

// Takes one folder argument, relative to the working directory. It makes one subfolder per fuzz
// target and fills it with that target's seeds.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }

    // getChildFile takes an absolute argument as given.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    bool ok = true;

    // Pairs each target's subfolder name with the function that writes its seeds.
    const std::pair<const char*, bool (*) (const juce::File&)> targets[] {
        { "storage", writeStorageSeeds },
        { "audio", writeAudioSeeds },
        { "settings", writeSettingsSeeds },
        { "datafile", writeDataFileSeeds },
        { "devicesetup", writeDeviceSetupSeeds },
    };

    for (const auto& [name, writeSeeds] : targets)
    {
        const auto folder = root.getChildFile (name);
        folder.createDirectory();
        ok = writeSeeds (folder) && ok;
    }

    // Returns 0 when every seed was written and 1 if any failed; a wrong argument count returned 2
    // above.
    return ok ? 0 : 1;
}
