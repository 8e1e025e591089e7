// The framework's own connection to the display, to let this process's
// event loop catch up with it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ScreenOfTheDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

void dispatchPendingMessages();     // the editor tests' own, whose header the X headers' names would upset

namespace
{
    struct DisplayConnection
    {
        DisplayConnection() : display (XOpenDisplay (nullptr)) {}
        ~DisplayConnection()   { if (display != nullptr) XCloseDisplay (display); }

        ::Display* display;
    };

    // A window may go between listing and asking about it: the X error that
    // follows is expected, not fatal, while one of these is alive.
    struct IgnoredXErrors
    {
        IgnoredXErrors() : previous (XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredXErrors()   { XSetErrorHandler (previous); }

        int (*previous) (::Display*, XErrorEvent*);
    };
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    DisplayConnection x;

    if (x.display == nullptr || area.isEmpty())
        return {};

    auto* image = XGetImage (x.display, DefaultRootWindow (x.display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x0 = 0; x0 < area.getWidth(); ++x0)
        {
            const auto p = XGetPixel (image, x0, y);
            result.setPixelAt (x0, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff),
                                                    (juce::uint8) ((p >> 8) & 0xff),
                                                    (juce::uint8) (p & 0xff)));
        }

    XDestroyImage (image);
    return result;
}

int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);

    int n = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++n;
        }

    return n;
}

void movePointerTo (juce::Point<int> at)
{
    DisplayConnection x;

    if (x.display != nullptr)
    {
        XTestFakeMotionEvent (x.display, -1, at.x, at.y, CurrentTime);
        XSync (x.display, False);
    }
}

void handBackInput()
{
    DisplayConnection x;

    if (x.display != nullptr)
    {
        const auto screen = DefaultScreen (x.display);
        XTestFakeMotionEvent (x.display, -1, DisplayWidth (x.display, screen) / 2, DisplayHeight (x.display, screen) / 2, CurrentTime);
        XSetInputFocus (x.display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync (x.display, False);
    }
}

void handleWhatTheDisplaySent (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    DisplayConnection x;

    if (peer == nullptr || display == nullptr || x.display == nullptr)
        return;

    const auto windowH = (::Window) peer->getNativeHandle();
    const auto marker = XInternAtom (x.display, "ORVANTA_TEST_MARKER", False);
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    // The round trip makes the server handle every request of the process
    // and puts every event it sent before its answer into the connection's
    // queue, where the event loop does not see it: the loop wakes on new
    // bytes from the server only. A property change on the window (from a
    // connection of its own, so as to leave the queue alone) sends such
    // bytes, and the loop then handles the whole queue in order.
    for (;;)
    {
        bool queued = false;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (display, False);
            queued = XEventsQueued (display, QueuedAlready) > 0;
        }

        if (! queued || juce::Time::getMillisecondCounter() > deadline)
            return;

        const unsigned long value = 1;
        XChangeProperty (x.display, windowH, marker, XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&value), 1);
        XSync (x.display, False);
        juce::Thread::sleep (5);
        dispatchPendingMessages();
    }
}

void clickOnScreen (juce::Point<int> at)
{
    DisplayConnection x;

    if (x.display == nullptr)
        return;

    XTestFakeMotionEvent (x.display, -1, at.x, at.y, CurrentTime);
    XSync (x.display, False);
    juce::Thread::sleep (50);
    XTestFakeButtonEvent (x.display, 1, True, CurrentTime);
    XSync (x.display, False);
    juce::Thread::sleep (100);
    XTestFakeButtonEvent (x.display, 1, False, CurrentTime);
    XSync (x.display, False);
}

void pressKeyOnScreen (const char* keyName)
{
    DisplayConnection x;

    if (x.display == nullptr)
        return;

    const auto key = XKeysymToKeycode (x.display, XStringToKeysym (keyName));
    XTestFakeKeyEvent (x.display, key, True, CurrentTime);
    XSync (x.display, False);
    juce::Thread::sleep (50);
    XTestFakeKeyEvent (x.display, key, False, CurrentTime);
    XSync (x.display, False);
}

std::vector<juce::Rectangle<int>> mappedTopLevelWindows()
{
    std::vector<juce::Rectangle<int>> areas;
    DisplayConnection x;

    if (x.display == nullptr)
        return areas;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    const IgnoredXErrors ignored;

    if (XQueryTree (x.display, DefaultRootWindow (x.display), &root, &parent, &children, &count) == 0)
        return areas;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (x.display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            areas.emplace_back (attributes.x, attributes.y, attributes.width, attributes.height);
    }

    if (children != nullptr)
        XFree (children);

    XSync (x.display, False);   // any error of the calls above arrives while ignored

    return areas;
}
