#pragma once

#include "editor/DialogPresenter.h"

#include <functional>
#include <vector>

//==============================================================================
/** Stands in for the user: keeps every menu, box and file dialog the panel
    asks for, with its callback, so a test can read what was shown and answer
    later, also after the panel is gone. Lives outside the panel; the panel
    gets a Forwarder to it. */
struct DialogRecorder
{
    struct Menu
    {
        juce::PopupMenu menu;
        juce::Component* target;
        std::function<void (int)> answer;

        /** Item texts in order, section headers included. */
        juce::StringArray texts() const;
        bool isEnabled (int itemId) const;
    };

    struct Box
    {
        juce::MessageBoxOptions options;
        std::function<void (int)> answer;

        juce::String title() const      { return options.getTitle(); }
        juce::String text() const       { return options.getMessage(); }
    };

    struct Chooser
    {
        juce::String title;
        juce::File initial;
        juce::String patterns;
        int flags;
        std::function<void (const juce::File&)> answer;
    };

    std::vector<Menu> menus;
    std::vector<Box> boxes;
    std::vector<Chooser> choosers;

    struct Forwarder  : DialogPresenter
    {
        explicit Forwarder (DialogRecorder& r) : recorder (r) {}

        void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) override
        {
            recorder.menus.push_back ({ std::move (menu), &target, std::move (onResult) });
        }

        void showBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult) override
        {
            recorder.boxes.push_back ({ options, std::move (onResult) });
        }

        void launchChooser (std::unique_ptr<juce::FileChooser>&, const juce::String& title, const juce::File& initial,
                            const juce::String& patterns, int flags,
                            std::function<void (const juce::File&)> onResult) override
        {
            recorder.choosers.push_back ({ title, initial, patterns, flags, std::move (onResult) });
        }

        DialogRecorder& recorder;
    };

    std::unique_ptr<DialogPresenter> presenter()     { return std::make_unique<Forwarder> (*this); }
};

inline juce::StringArray DialogRecorder::Menu::texts() const
{
    juce::StringArray result;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        result.add (it.getItem().text);

    return result;
}

inline bool DialogRecorder::Menu::isEnabled (int itemId) const
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == itemId)
            return it.getItem().isEnabled;

    return false;
}
