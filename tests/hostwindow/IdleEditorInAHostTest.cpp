// The bundle's editor idle in a real host process, driven through the
// display as a user drives it: what a closed menu covered is drawn again at
// once, without the pointer moving over the editor afterwards.

#include "ScreenOfTheDisplay.h"
#include "WindowTestSupport.h"

#include "editor/PartRowInspector.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // The host's "key: value" line for the key, once it has been printed.
    juce::String hostValue (const juce::File& output, const juce::String& key)
    {
        for (const auto& line : juce::StringArray::fromLines (output.loadFileAsString()))
            if (line.startsWith (key + ": "))
                return line.fromFirstOccurrenceOf (": ", false, false);

        return {};
    }

    juce::Rectangle<int> rectangleFrom (const juce::String& text)
    {
        const auto n = juce::StringArray::fromTokens (text, " ", "");
        return n.size() == 4 ? juce::Rectangle<int> (n[0].getIntValue(), n[1].getIntValue(), n[2].getIntValue(), n[3].getIntValue())
                             : juce::Rectangle<int>();
    }

    // Waits without dispatching anything of this process's: the host
    // process is the one under test.
    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds = 10000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (20);
        }

        return true;
    }
}

TEST (IdleEditorInAHost, WhatAClosedMenuCoveredIsDrawnAgainAtOnce)
{
    const InputHandedBackAfterwards handBack;
    const auto folder = createTemporaryFolder ("orvanta-host");
    const auto output = folder.getChildFile ("host.txt");

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "/bin/sh", "-c",
                                                 "exec \"$0\" \"$1\" 120 idle > \"$2\" 2>&1",
                                                 ORVANTA_EDITOR_HOST, ORVANTA_VST3_BUNDLE, output.getFullPathName() }, 0));

    juce::Rectangle<int> editor;
    ASSERT_TRUE (waitFor ([&] { return ! (editor = rectangleFrom (hostValue (output, "editor.screen"))).isEmpty(); }, 60000))
        << output.loadFileAsString();

    // Where row 1's output display lies in an editor of that size.
    juce::Rectangle<int> display;
    {
        OpenEditor layout;
        ASSERT_EQ (layout.editor().getBounds().getWidth(), editor.getWidth());
        auto& d = PartRowInspector::output (*layout.panel().rows[0]);
        display = layout.editor().getLocalArea (&d, d.getLocalBounds()) + editor.getPosition();
    }

    // The editor as it is before the menu, once it has been drawn.
    juce::Image before;
    ASSERT_TRUE (waitFor ([&]
    {
        auto a = grabScreen (editor);
        juce::Thread::sleep (300);
        before = grabScreen (editor);
        return differingPixels (a, before, 0) == 0 && differingPixels (before, juce::Image(), 0) > 0
            && before.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2) != juce::Colours::black;
    }));

    const auto windowsBefore = mappedTopLevelWindows();
    clickOnScreen (display.getCentre());

    juce::Rectangle<int> menu;
    ASSERT_TRUE (waitFor ([&]
    {
        for (const auto& w : mappedTopLevelWindows())
            if (std::find (windowsBefore.begin(), windowsBefore.end(), w) == windowsBefore.end())
                menu = w;

        return ! menu.isEmpty();
    })) << "no menu opened";

    const auto covered = menu.getIntersection (editor);
    ASSERT_FALSE (covered.isEmpty());
    ASSERT_TRUE (waitFor ([&] { return differingPixels (grabScreen (covered), before.getClippedImage (covered - editor.getPosition())) > covered.getWidth() * covered.getHeight() / 10; }))
        << "the menu shows over the editor";
    writeSnapshot (grabScreen (editor.getUnion (menu)), "screen-host-menu-open");

    // "Output 1", the output the part already has: nothing changes. The
    // pointer rests on it until the menu highlights it, then clicks; a menu
    // takes no click in its first quarter second, and on a busy machine a
    // click may still find it not ready, so while its window stays mapped
    // the click is given again (a menu that took the click unmaps its
    // window, whatever it leaves on the screen).
    const auto item = menu.getTopLeft() + juce::Point<int> (menu.getWidth() / 2, 12);
    const juce::Rectangle<int> itemRow (menu.getX(), item.y - 4, menu.getWidth(), 8);
    const auto rowBefore = grabScreen (itemRow);
    movePointerTo (item);
    ASSERT_TRUE (waitFor ([&] { return differingPixels (grabScreen (itemRow), rowBefore) > itemRow.getWidth(); }))
        << "the item under the pointer is not highlighted";

    const auto menuMapped = [&]
    {
        const auto now = mappedTopLevelWindows();
        return std::find (now.begin(), now.end(), menu) != now.end();
    };

    for (int attempt = 0; attempt < 4 && menuMapped(); ++attempt)
    {
        juce::Thread::sleep (500);
        clickOnScreen (item);
        waitFor ([&] { return ! menuMapped(); }, 3000);
    }

    EXPECT_FALSE (menuMapped()) << "the menu did not take the click";

    // The pointer rests where the item was; the area shows the editor again
    // (the part row under the pointer may wear its hover outline by now).
    const auto stale = [&] { return differingPixels (grabScreen (covered), before.getClippedImage (covered - editor.getPosition())); };
    EXPECT_TRUE (waitFor ([&] { return stale() <= covered.getWidth() * covered.getHeight() / 10; }, 5000))
        << stale() << " of " << covered.getWidth() * covered.getHeight() << " pixels still show the closed menu";
    writeSnapshot (grabScreen (editor.getUnion (menu)), "screen-host-menu-closed");

    host.kill();
    folder.deleteRecursively();
}
