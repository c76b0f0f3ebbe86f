/*
 * Decodes an X Window Dump held in memory into a juce::Image, and saves images as PNG. read takes
 * the 25 big-endian 32-bit header words and accepts only version 7 Z-pixmaps of true- or
 * direct-colour visuals. It then checks that the stated sizes lie inside the dump. Each pixel is
 * assembled from its bytes in the dump's byte order and split into red, green and blue by the
 * header's masks. On failure it returns an invalid image with a short reason in error.
 */
#include "XwdImage.h"

namespace
{
    // The header's fields, each a 32-bit big-endian number.
    enum HeaderField
    {
        headerSize, fileVersion, pixmapFormat, pixmapDepth, pixmapWidth, pixmapHeight, xOffset, byteOrder,
        bitmapUnit, bitmapBitOrder, bitmapPad, bitsPerPixel, bytesPerLine, visualClass, redMask, greenMask,
        blueMask, bitsPerRgb, colourMapEntries, numColours, windowWidth, windowHeight, windowX, windowY,
        windowBorderWidth, numHeaderFields
    };

    constexpr juce::uint32 zPixmap = 2;
    constexpr juce::uint32 trueColour = 4, directColour = 5;
    // Colour-map entries of 12 bytes each sit between the header and the pixels. They are only
    // skipped, never read.
    constexpr size_t colourEntrySize = 12;

    juce::uint32 readBigEndian (const juce::uint8* bytes)
    {
        return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3];
    }

    /** A channel of a pixel under its mask, scaled to 8 bits. */
    juce::uint8 channel (juce::uint32 pixel, juce::uint32 mask)
    {
        if (mask == 0)
            return 0;

        int shift = 0;

        // This loop finds the mask's lowest set bit, and the zero check above keeps it from
        // running forever. Example: mask 0xF800 gives shift 11 and maximum 31, so field value 31
        // maps to 255 and 16 maps to 16*255/31 = 131.
        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }
}

juce::Image XwdImage::read (const juce::MemoryBlock& dump, juce::String& error)
{
    const auto* bytes = static_cast<const juce::uint8*> (dump.getData());
    const auto size = dump.getSize();

    // 25 fields of 4 bytes each make 100 bytes, the least any header needs.
    if (size < numHeaderFields * 4)
    {
        error = "too short for a header";
        return {};
    }

    juce::uint32 header[numHeaderFields];

    for (int i = 0; i < numHeaderFields; ++i)
        header[i] = readBigEndian (bytes + 4 * i);

    if (header[fileVersion] != 7 || header[pixmapFormat] != zPixmap
        || (header[visualClass] != trueColour && header[visualClass] != directColour))
    {
        error = "not a version 7 Z-pixmap of a true-colour visual";
        return {};
    }

    const auto width = (int) header[pixmapWidth];
    const auto height = (int) header[pixmapHeight];
    const auto pixelBytes = (int) header[bitsPerPixel] / 8;
    const auto lineBytes = (size_t) header[bytesPerLine];
    // The pixels begin after the header, whose length is its own first field, plus the colour map.
    // Example: headerSize 100 with 256 colours gives 100 + 256*12 = 3172.
    const auto pixelsStart = (size_t) header[headerSize] + (size_t) header[numColours] * colourEntrySize;

    // These bounds cover every later read: each line must hold width pixels and all height lines
    // must end inside the dump. The pixel loop therefore does no checks of its own.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || pixelBytes < 1 || pixelBytes > 4
        || lineBytes < (size_t) (width * pixelBytes) || pixelsStart + lineBytes * (size_t) height > size)
    {
        error = "sizes that do not fit the dump";
        return {};
    }

    // A byteOrder of 0 means the least significant byte comes first.
    const bool mostSignificantFirst = header[byteOrder] != 0;
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* line = bytes + pixelsStart + lineBytes * (size_t) y;

        for (int x = 0; x < width; ++x)
        {
            const auto* p = line + x * pixelBytes;
            juce::uint32 value = 0;

            // Example: the bytes 12 34 56 with three pixel bytes give 0x123456 when most
            // significant first, and 0x563412 otherwise.
            for (int b = 0; b < pixelBytes; ++b)
                value |= (juce::uint32) p[b] << (8 * (mostSignificantFirst ? pixelBytes - 1 - b : b));

            pixels.setPixelColour (x, y, juce::Colour (channel (value, header[redMask]), channel (value, header[greenMask]),
                                                       channel (value, header[blueMask])));
        }
    }

    return image;
}

bool XwdImage::writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so any old file is deleted first to get
    // a fresh PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out) && out.getStatus().wasOk();
}
