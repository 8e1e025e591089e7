// The bundle's editor idle in a real host process, driven through the
// display as a user drives it: what a closed menu or message box covered is
// drawn again at once, without the pointer moving over the editor
// afterwards.

#include "ScreenOfTheDisplay.h"
#include "WindowTestSupport.h"

#include "editor/PartRowInspector.h"
#include "platform/ProductFolder.h"
#include "state/PerformanceFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

    // Where a component of the panel lies on the screen, in an editor of
    // the host's editor's size at the given place.
    template <typename Locate>
    juce::Rectangle<int> placeInEditor (juce::Rectangle<int> editor, Locate locate)
    {
        OpenEditor layout;
        EXPECT_EQ (layout.editor().getBounds().getWidth(), editor.getWidth());
        juce::Component& c = locate (layout.panel());
        return layout.editor().getLocalArea (&c, c.getLocalBounds()) + editor.getPosition();
    }

    bool isMapped (juce::Rectangle<int> window)
    {
        const auto now = mappedTopLevelWindows();
        return std::find (now.begin(), now.end(), window) != now.end();
    }

    // The first window mapped now that was not among the windows before.
    juce::Rectangle<int> waitForNewWindow (const std::vector<juce::Rectangle<int>>& before, int milliseconds = 10000)
    {
        juce::Rectangle<int> found;
        waitFor ([&]
        {
            for (const auto& w : mappedTopLevelWindows())
                if (std::find (before.begin(), before.end(), w) == before.end())
                    found = w;

            return ! found.isEmpty();
        }, milliseconds);
        return found;
    }

    // Clicks a point of a window until the window takes the click and goes:
    // a menu takes no click in its first quarter second, and on a busy
    // machine a click may still find it not ready, so while the window
    // stays mapped the click is given again (a window that took the click
    // unmaps, whatever it leaves on the screen). False when it stays.
    bool clickUntilItGoes (juce::Rectangle<int> window, juce::Point<int> at)
    {
        for (int attempt = 0; attempt < 4 && isMapped (window); ++attempt)
        {
            juce::Thread::sleep (500);
            clickOnScreen (at);
            waitFor ([&] { return ! isMapped (window); }, 3000);
        }

        return ! isMapped (window);
    }

    // The pointer rests on the menu's first item until the menu highlights
    // it, then clicks it; the pointer stays there.
    void chooseFirstItem (juce::Rectangle<int> menu)
    {
        const auto item = menu.getTopLeft() + juce::Point<int> (menu.getWidth() / 2, 12);
        const juce::Rectangle<int> itemRow (menu.getX(), item.y - 4, menu.getWidth(), 8);
        const auto rowBefore = grabScreen (itemRow);
        movePointerTo (item);
        ASSERT_TRUE (waitFor ([&] { return differingPixels (grabScreen (itemRow), rowBefore) > itemRow.getWidth(); }))
            << "the item under the pointer is not highlighted";
        ASSERT_TRUE (clickUntilItGoes (menu, item)) << "the menu did not take the click";
    }

    // The editor host with the bundle's editor idle in its window, on a
    // product folder of its own: the installed one's files less the
    // manuals. The screen as the editor shows itself once drawn. Given a
    // home folder, the host takes it as its user's.
    struct IdleHost
    {
        explicit IdleHost (std::function<void (const juce::File& home)> prepareHome = nullptr)
        {
            data.createDirectory();

            for (const auto& file : productDataFolder().findChildFiles (juce::File::findFiles, false))
                if (! file.hasFileExtension ("pdf"))
                    file.createSymbolicLink (data.getChildFile (file.getFileName()), true);

            juce::String homeSetting;

            if (prepareHome != nullptr)
            {
                home.createDirectory();
                prepareHome (home);
                homeSetting = "HOME=\"$4\" ";
            }

            started = host.start (juce::StringArray { "/bin/sh", "-c",
                                                      homeSetting + "ORVANTA_DATA_DIR=\"$2\" exec \"$0\" \"$1\" 120 idle > \"$3\" 2>&1",
                                                      ORVANTA_EDITOR_HOST, ORVANTA_VST3_BUNDLE,
                                                      data.getFullPathName(), output.getFullPathName(),
                                                      home.getFullPathName() }, 0);
        }

        ~IdleHost()
        {
            host.kill();
            folder.deleteRecursively();
        }

        // Waits for the editor's place on the screen and for its first
        // drawing to settle; false when either never comes.
        bool waitUntilShown()
        {
            if (! started || ! waitFor ([&] { return ! (editor = rectangleFrom (hostValue (output, "editor.screen"))).isEmpty(); }, 60000))
                return false;

            return waitFor ([&]
            {
                auto a = grabScreen (editor);
                juce::Thread::sleep (300);
                before = grabScreen (editor);
                return differingPixels (a, before, 0) == 0 && differingPixels (before, juce::Image(), 0) > 0
                    && before.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2) != juce::Colours::black;
            });
        }

        // How many pixels of the screen area (on the editor) differ from
        // the editor as it was first drawn.
        int changedPixels (juce::Rectangle<int> area) const
        {
            return differingPixels (grabScreen (area), before.getClippedImage (area - editor.getPosition()));
        }

        juce::String printed() const    { return output.loadFileAsString(); }

        juce::File folder { createTemporaryFolder ("orvanta-host") };
        juce::File data { folder.getChildFile ("data") };
        juce::File home { folder.getChildFile ("home") };
        juce::File output { folder.getChildFile ("host.txt") };
        juce::ChildProcess host;
        bool started = false;
        juce::Rectangle<int> editor;
        juce::Image before;
    };
}

TEST (IdleEditorInAHost, WhatAClosedMenuCoveredIsDrawnAgainAtOnce)
{
    const InputHandedBackAfterwards handBack;
    IdleHost host;
    ASSERT_TRUE (host.waitUntilShown()) << host.printed();
    const auto editor = host.editor;

    // Row 1's output display.
    const auto display = placeInEditor (editor, [] (ORV1Editor::Panel& p) -> juce::Component& { return PartRowInspector::output (*p.rows[0]); });

    const auto windowsBefore = mappedTopLevelWindows();
    clickOnScreen (display.getCentre());
    const auto menu = waitForNewWindow (windowsBefore);
    ASSERT_FALSE (menu.isEmpty()) << "no menu opened";

    const auto covered = menu.getIntersection (editor);
    const auto tenth = covered.getWidth() * covered.getHeight() / 10;
    ASSERT_FALSE (covered.isEmpty());
    ASSERT_TRUE (waitFor ([&] { return host.changedPixels (covered) > tenth; })) << "the menu shows over the editor";
    writeSnapshot (grabScreen (editor.getUnion (menu)), "screen-host-menu-open");

    // "Output 1", the output the part already has: nothing changes.
    ASSERT_NO_FATAL_FAILURE (chooseFirstItem (menu));

    // The pointer rests where the item was; the area shows the editor again
    // (the part row under the pointer may wear its hover outline by now).
    EXPECT_TRUE (waitFor ([&] { return host.changedPixels (covered) <= tenth; }, 5000))
        << host.changedPixels (covered) << " of " << covered.getWidth() * covered.getHeight() << " pixels still show the closed menu";
    writeSnapshot (grabScreen (editor.getUnion (menu)), "screen-host-menu-closed");
}

// The help menu's "Open the manual" with no manual in the data folder opens
// the "Manual" box over the editor; the Return key closes it.
TEST (IdleEditorInAHost, WhatAClosedMessageBoxCoveredIsDrawnAgainAtOnce)
{
    const InputHandedBackAfterwards handBack;
    IdleHost host;
    ASSERT_TRUE (host.waitUntilShown()) << host.printed();
    const auto editor = host.editor;
    const auto help = placeInEditor (editor, [] (ORV1Editor::Panel& p) -> juce::Component& { return p.helpButton; });

    // On a loaded machine a click on the button now and then shows the
    // press but opens no menu: while none opens, the click is given again.
    const auto windowsBefore = mappedTopLevelWindows();
    juce::Rectangle<int> menu;

    for (int attempt = 0; attempt < 3 && menu.isEmpty(); ++attempt)
    {
        clickOnScreen (help.getCentre());
        menu = waitForNewWindow (windowsBefore, 4000);
    }

    ASSERT_FALSE (menu.isEmpty()) << "no help menu opened";

    // "Open the manual".
    ASSERT_NO_FATAL_FAILURE (chooseFirstItem (menu));

    const auto box = waitForNewWindow (windowsBefore);
    ASSERT_FALSE (box.isEmpty()) << "no box opened";
    const auto covered = box.getIntersection (editor);
    const auto tenth = covered.getWidth() * covered.getHeight() / 10;
    ASSERT_FALSE (covered.isEmpty());
    ASSERT_TRUE (waitFor ([&] { return host.changedPixels (covered) > tenth; })) << "the box shows over the editor";
    writeSnapshot (grabScreen (editor.getUnion (box)), "screen-host-box-open");

    // The pointer leaves the host's window, and the Return key closes the
    // box (it has the keyboard focus): no input reaches the editor after it.
    movePointerTo ({ editor.getRight() + 40, editor.getCentreY() });
    pressKeyOnScreen ("Return");
    EXPECT_TRUE (waitFor ([&] { return ! isMapped (box); }, 5000)) << "the box did not take the Return key";

    EXPECT_TRUE (waitFor ([&] { return host.changedPixels (covered) <= tenth; }, 5000))
        << host.changedPixels (covered) << " of " << covered.getWidth() * covered.getHeight() << " pixels still show the closed box";
    writeSnapshot (grabScreen (editor.getUnion (box)), "screen-host-box-closed");
}

// A performance whose 16 parts each carry 128 drum-note records, loaded
// twice through the performance menu's dialog while no audio runs (the
// second load finds no room behind the first and waits), then another like
// it at another level, then saved: the save holds what the engine will
// play, the last load's levels and the records of the drum part (part 10)
// and of no other.
TEST (IdleEditorInAHost, APerformanceLoadedTwiceWithNoAudioIsSavedAsTheEngineReadsIt)
{
    const InputHandedBackAfterwards handBack;
    const auto performances = [] (const juce::File& home) { return home.getChildFile ("Documents/Orvanta/Performances"); };

    IdleHost host ([&] (const juce::File& home)
    {
        SynthState everyKey;
        everyKey.parts = makeGm2DefaultParts();

        for (auto& part : everyKey.parts)
            for (auto& note : part.drumNotes)
                note.pan = 3;

        performances (home).createDirectory();
        writePerformance (everyKey, performances (home).getChildFile ("A every key.orvperf"));

        for (auto& part : everyKey.parts)
            part.level = 90;

        writePerformance (everyKey, performances (home).getChildFile ("B every key at 90.orvperf"));
    });

    ASSERT_TRUE (host.waitUntilShown()) << host.printed();
    const auto editor = host.editor;
    const auto button = placeInEditor (editor, [] (ORV1Editor::Panel& p) -> juce::Component& { return p.performanceButton; });

    // The performance menu, then its item, then the file dialog it opens.
    auto openDialog = [&] (bool save)
    {
        const auto windowsBefore = mappedTopLevelWindows();
        juce::Rectangle<int> menu;

        for (int attempt = 0; attempt < 3 && menu.isEmpty(); ++attempt)
        {
            clickOnScreen (button.getCentre());
            menu = waitForNewWindow (windowsBefore, 4000);
        }

        EXPECT_FALSE (menu.isEmpty()) << "no performance menu opened";

        if (menu.isEmpty())
            return juce::Rectangle<int>();

        if (save)
        {
            const juce::Point<int> item (menu.getCentreX(), menu.getBottom() - 12);
            movePointerTo (item);
            juce::Thread::sleep (300);
            EXPECT_TRUE (clickUntilItGoes (menu, item)) << "the menu did not take the click";
        }
        else
        {
            chooseFirstItem (menu);
        }

        const auto dialog = waitForNewWindow (windowsBefore);
        EXPECT_FALSE (dialog.isEmpty()) << "no file dialog opened";
        return dialog;
    };

    for (const auto row : { 0, 0, 1 })
    {
        SCOPED_TRACE ("row " + std::to_string (row));
        const auto dialog = openDialog (false);
        ASSERT_FALSE (dialog.isEmpty());

        // The list of the performances folder takes the keyboard; the file
        // in the row is chosen, and Return opens it.
        juce::Thread::sleep (500);
        clickOnScreen (dialog.getCentre());

        for (int down = 0; down <= row; ++down)
            pressKeyOnScreen ("Down");

        pressKeyOnScreen ("Return");
        ASSERT_TRUE (waitFor ([&] { return ! isMapped (dialog); }, 5000)) << "the dialog did not open the file";
    }

    const auto saved = performances (host.home).getChildFile ("Performance.orvperf");
    ASSERT_FALSE (saved.exists());
    const auto dialog = openDialog (true);
    ASSERT_FALSE (dialog.isEmpty());

    // The dialog offers "Performance.orvperf" in the folder: Return saves it.
    juce::Thread::sleep (500);
    pressKeyOnScreen ("Return");
    ASSERT_TRUE (waitFor ([&] { return saved.existsAsFile(); }, 5000)) << "nothing saved";
    ASSERT_TRUE (waitFor ([&] { return readPerformance (saved).has_value(); }, 2000));

    const auto state = readPerformance (saved);

    for (int p = 0; p < SynthState::numParts; ++p)
    {
        int records = 0;

        for (int n = 0; n < PartState::numDrumNotes; ++n)
            records += state->parts[(size_t) p].isDrumNoteAtDefault (n) ? 0 : 1;

        EXPECT_EQ (records, p == 9 ? 128 : 0) << "drum-note records of part " << p + 1;
        EXPECT_EQ (state->parts[(size_t) p].level, 90) << "part " << p + 1;
    }
}
