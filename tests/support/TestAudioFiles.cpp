/*
 * Produces audio files for tests and reads them back. write chooses a format from the file
 * extension and streams the recipe's generator into it block by block. readChannel decodes a whole
 * file through the basic formats and returns the samples of one channel. The default generator
 * gives each channel and each offset its own value, so a test can compare what it reads against
 * generator (c, i) and see a mix-up of channel or position.
 */
#include "TestAudioFiles.h"

namespace TestAudioFiles
{
float defaultGenerator (int channel, juce::int64 index)
{
    // A slow ramp with a per-channel sign and offset, kept inside (-1, 1).
    const auto phase = (float) (index % 4000) / 4000.0f;
    return (channel == 0 ? 0.5f : -0.5f) * phase + 0.01f * (float) channel;
}

bool write (const juce::File& file, const Recipe& recipe)
{
    // A FileOutputStream appends to a file that already exists, so any earlier file is removed
    // first and the new file starts empty.
    file.deleteFile();

    std::unique_ptr<juce::AudioFormat> format;
    const auto extension = file.getFileExtension().toLowerCase();

    // The extension is lower-cased before this check, so ".WAV" and ".Aiff" also match. Any other
    // extension, or none at all, gets WAV.
    if (extension == ".aif" || extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (extension == ".ogg")
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);

    // This cast is valid because stream was created as a FileOutputStream on the line above.
    if (static_cast<juce::FileOutputStream*> (stream.get())->failedToOpen())
        return false;

    // On success the writer takes ownership of the stream. The stream is released here so that it
    // is not freed twice. If no writer is made, the stream still belongs to this code and is
    // deleted below.
    auto* rawStream = stream.release();
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (rawStream, recipe.sampleRate,
                                                                              (unsigned int) recipe.numChannels,
                                                                              recipe.bitsPerSample,
                                                                              recipe.metadata, 0));
    if (writer == nullptr)
    {
        delete rawStream;
        return false;
    }

    constexpr int blockSize = 8192;
    // One buffer is reused for every block. Only the first n samples of the last block are filled
    // and written.
    juce::AudioBuffer<float> block (recipe.numChannels, blockSize);

    for (juce::int64 start = 0; start < recipe.length; start += blockSize)
    {
        // For a length of 20000, the blocks hold 8192, 8192 and then 3616 samples.
        const auto n = (int) juce::jmin<juce::int64> (blockSize, recipe.length - start);

        for (int c = 0; c < recipe.numChannels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, recipe.generator (c, start + i));

        // A failed write returns false at once and leaves a partly written file on disk.
        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            return false;
    }

    return true;
}

std::vector<float> readChannel (const juce::File& file, int channel)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // A missing or unreadable file gives a null reader, and the function then returns an empty
    // vector.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    // The whole file is decoded into one buffer, starting at the first sample of both the file and
    // the buffer.
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);

    // The caller must pass a channel number below the file's channel count.
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}
}
