#pragma once

// The editor in a real window on a display (the window tests run under
// Xvfb), and the desktop's other windows: menus and boxes.

#include "ScreenOfTheDisplay.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Lets the message loop run, including the display's events, until the
// condition holds or 5 s have passed.
template <typename Condition>
inline bool runUntil (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        dispatchPendingMessages();
        juce::Thread::sleep (10);
    }

    return true;
}

// A window or component that the framework owns and may delete while
// messages run (a menu, a box, a dialog, a value bubble): null once it is
// gone, never dangling. A test checks it after every dispatch.
template <typename Type = juce::Component>
using Held = juce::Component::SafePointer<Type>;

// The first descendant of the component, depth first, of the type.
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* found = findChild<Type> (*child))
            return found;
    }

    return nullptr;
}

inline juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isVisible())
                return alert;

    return nullptr;
}

// The open popup menus, each a window of its own on the desktop that is
// neither the editor's nor a box nor a tooltip: the menu first, then the
// submenus open under it.
inline std::vector<juce::Component*> findMenuWindows (juce::Component& editor)
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);

        if (c != &editor && c->isVisible() && dynamic_cast<juce::AlertWindow*> (c) == nullptr
            && dynamic_cast<juce::TooltipWindow*> (c) == nullptr)
            menus.push_back (c);
    }

    return menus;
}

// The open popup menu (the first, when a submenu is open too).
inline juce::Component* findMenuWindow (juce::Component& editor)
{
    const auto menus = findMenuWindows (editor);
    return menus.empty() ? nullptr : menus.front();
}

// Waits for the count of menus to be open; the last opened of them, or
// null when another count stays open.
inline Held<> waitForMenus (juce::Component& editor, size_t count)
{
    runUntil ([&] { return findMenuWindows (editor).size() == count; });
    const auto menus = findMenuWindows (editor);
    return menus.size() == count ? menus.back() : nullptr;
}

// Waits for every menu to be gone, and for the display's events of their
// closing to be handled, so that the next menu opens on a settled display;
// false when a menu stays open.
inline bool waitForMenusClosed (juce::Component& editor)
{
    const auto closed = runUntil ([&] { return findMenuWindow (editor) == nullptr; });
    handleWhatTheDisplaySent (editor);
    return closed && findMenuWindow (editor) == nullptr;
}

// An open editor in a window of its own, as a host shows it: placed and
// shown by the display before the test drives it.
struct WindowedEditor  : OpenEditor
{
    explicit WindowedEditor (int colour = 0)
        : OpenEditor (1.0, colour)
    {
        editor().addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor().setTopLeftPosition (100, 100);
        editor().setVisible (true);
        runUntil ([this] { return editor().isShowing(); });
        handleWhatTheDisplaySent (editor());
    }

    ~WindowedEditor()
    {
        juce::PopupMenu::dismissAllActiveMenus();

        while (auto* alert = findAlertWindow())
            alert->exitModalState (0);

        dispatchPendingMessages();
    }
};

// The left mouse button as the window system reports it to a window, in
// the window's own coordinates, 20 ms between events. A window that has
// gone (or left the desktop) takes no event: the test fails there.
struct WindowMouse
{
    explicit WindowMouse (juce::Component& w) : window (&w) {}

    void press (juce::Point<int> p)     { send (p, {}); send (p, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<int> p)    { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> p)   { send (p, {}); }

private:
    void send (juce::Point<int> p, juce::ModifierKeys buttons)
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;

        if (peer == nullptr)
        {
            ADD_FAILURE() << "the window that the mouse drives has gone";
            return;
        }

        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        dispatchPendingMessages();
    }

    Held<> window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
