#pragma once

// The editor in a real window on a display (the window tests run under
// Xvfb), and the desktop's other windows: menus and boxes.

#include "editor/EditorTestSupport.h"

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

// An open editor in a window of its own, as a host shows it.
struct WindowedEditor  : OpenEditor
{
    explicit WindowedEditor (int colour = 0)
        : OpenEditor (1.0, colour)
    {
        editor().addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor().setTopLeftPosition (100, 100);
        editor().setVisible (true);
        runUntil ([this] { return editor().isShowing(); });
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
// the window's own coordinates, 20 ms between events.
struct WindowMouse
{
    explicit WindowMouse (juce::Component& w) : window (w) {}

    void press (juce::Point<int> p)     { send (p, {}); send (p, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<int> p)    { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> p)   { send (p, {}); }

private:
    void send (juce::Point<int> p, juce::ModifierKeys buttons)
    {
        time += 20;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
        dispatchPendingMessages();
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
