// The main of every test program: the message thread is the main thread, as
// in the program, so modal loops and progress windows work from a test.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
    // Without a window manager, JUCE reads atoms that nobody has created and
    // the default X error handler aborts the process.
    int logAndIgnoreXError (Display*, XErrorEvent* event)
    {
        std::fprintf (stderr, "X error %d ignored (request %d)\n", (int) event->error_code, (int) event->request_code);
        return 0;
    }

    struct XSession
    {
        XSession()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            XSetErrorHandler (logAndIgnoreXError);

            // Kept open for the whole run: Xvfb resets when its last client leaves.
            display = XOpenDisplay (nullptr);

            if (display != nullptr)
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN" })
                    XInternAtom (display, name, False);
        }

        ~XSession()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
    };
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    XSession xSession;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
