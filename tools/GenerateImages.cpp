// Draws every picture the program loads into a folder's Resources, as the
// program names them ("./Resources/bg.png" and so on):
//
//     tarvolin_generate_images <folder> [--sheets <sheet folder> | --window <file>]
//
// --sheets also writes contact sheets and mock-ups of the main window, for
// people to look at; --window writes only the main window with a group open,
// for the user's guides.
#include "tools/ImageInventory.h"
#include "tools/images/ImagePainters.h"
#include "tools/images/ImageSheets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    juce::Image draw (const ImagePainter& painter, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        painter (g, width, height);
        return image;
    }

    /** Written beside the target and renamed over it, so an interrupted build leaves no broken picture. */
    bool writePng (const juce::File& target, const juce::Image& image)
    {
        if (! target.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temporary (target);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }

    /** Every listed picture has a painter and every painter a listed picture. */
    bool checkPainters (const PainterTable& painters)
    {
        auto complete = true;

        for (const auto& image : getImageInventory())
        {
            if (painters.find (image.path) == painters.end())
            {
                std::cerr << "no painter for " << image.path << std::endl;
                complete = false;
            }
        }

        for (const auto& [path, painter] : painters)
        {
            if (findInventoryImage (path) == nullptr)
            {
                std::cerr << "painter for an unlisted picture: " << path << std::endl;
                complete = false;
            }
        }

        return complete;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto option = arguments[1];
    const auto usage = "usage: tarvolin_generate_images <folder> [--sheets <sheet folder> | --window <file>]";

    if (arguments.isEmpty() || arguments[0].startsWith ("--")
        || arguments.size() != (arguments.size() > 1 ? 3 : 1)
        || (arguments.size() == 3 && option != "--sheets" && option != "--window"))
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    // Fonts and glyph caches live in the framework's singletons; this frees them at the end.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    const auto painters = makeAllPainters();

    if (! checkPainters (painters))
        return 1;

    DrawnImages drawn;

    for (const auto& entry : getImageInventory())
    {
        const std::string path (entry.path);
        const auto image = draw (painters.find (path)->second, entry.width, entry.height);
        const auto target = folder.getChildFile (juce::String (path).fromFirstOccurrenceOf ("./", false, false));

        if (! writePng (target, image))
        {
            std::cerr << "could not write " << target.getFullPathName() << std::endl;
            return 1;
        }

        drawn.emplace (path, image);
    }

    if (option == "--window")
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[2]);

        if (! writePng (target, makeMainWindowPicture (drawn)))
        {
            std::cerr << "could not write " << target.getFullPathName() << std::endl;
            return 1;
        }
    }

    if (option == "--sheets")
    {
        const auto sheets = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[2]);

        if (! writeImageSheets (sheets, drawn))
        {
            std::cerr << "could not write the sheets into " << sheets.getFullPathName() << std::endl;
            return 1;
        }
    }

    return 0;
}
