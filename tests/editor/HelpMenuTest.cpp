/*
 * Checks the help menu: opening the manual in the UI language with an English fallback, update
 * check results and download links, and that verdicts, answers and checks arriving after the
 * editor closes show nothing. HelpEditor replaces the panel's dialogs, document opener and web
 * page opener with recorders; the opener keeps each verdict callback so giveVerdicts can deliver
 * them later with the current launcherWorks. Tests with a real launcher, thread or local HTTP
 * server use waitFor to pump messages until a box appears.
 */
#include "DialogRecorder.h"
#include "EditorTestSupport.h"

#include "support/LocalHttpServer.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the message loop until the condition holds, at most 10 s.
    template <typename Condition>
    bool waitFor (Condition condition)
    {
        // The deadline is 10000 ms from now on the millisecond counter.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (5);
        }

        // Tested once more after the loop, so a timeout returns false unless the condition has
        // just come true.
        return condition();
    }

    struct HelpEditor  : OpenEditor
    {
        HelpEditor()
        {
            panel().dialogs = user.presenter();
            // Records the path and holds the verdict back, so a test decides when the launcher
            // answers.
            panel().openDocument = [this] (const juce::File& f, std::function<void (bool)> verdict)
            {
                opened.add (f.getFullPathName());
                // launcherWorks is read when the verdict is given, not when the document is
                // opened.
                verdicts.push_back ([this, verdict] { verdict (launcherWorks); });
            };
            panel().openWebPage = [this] (const juce::URL& u) { pages.add (u.toString (true)); };
        }

        juce::File manual (const char* name) const     { return harness.product.folder().getChildFile (name); }

        DialogRecorder user;
        juce::StringArray opened, pages;
        std::vector<std::function<void()>> verdicts;     // the launcher's, given when the test says
        bool launcherWorks = true;

        void giveVerdicts()
        {
            // The list is emptied before calling, so verdicts queued during the calls wait for the
            // next call.
            for (auto& v : std::exchange (verdicts, {}))
                v();
        }
    };
}

TEST (HelpMenu, ManualInTheUiLanguageFallsBackToEnglishAndAMissingOneIsReportedWithItsPath)
{
    // Language 2 is active for the whole test, so the menu, the box and the manual name all follow
    // it.
    ScopedLanguage inGerman (2);
    HelpEditor e;
    auto& panel = e.panel();
    const auto english = e.manual ("Orvanta - Manual.pdf");

    panel.showHelpMenu();
    ASSERT_EQ (e.user.menus.size(), 1u);
    EXPECT_EQ (e.user.menus.back().target, &panel.helpButton);
    EXPECT_EQ (e.user.menus.back().texts(),
               juce::StringArray (std::initializer_list<juce::String> { juce::String (juce::CharPointer_UTF8 ("Handbuch \xc3\xb6""ffnen")),
                                    juce::String ("Nach Updates suchen...") }));
    EXPECT_TRUE (e.user.menus.back().isEnabled (2));

    // Nothing installed: the box names the English file.
    e.user.menus.back().answer (1);
    // With no manual installed nothing is handed to the opener; the box names the English file's
    // path.
    EXPECT_TRUE (e.opened.isEmpty());
    ASSERT_EQ (e.user.boxes.size(), 1u);
    EXPECT_EQ (e.user.boxes.back().title(), "Handbuch");
    EXPECT_EQ (e.user.boxes.back().text(),
               juce::String (juce::CharPointer_UTF8 ("Das Handbuch konnte nicht ge\xc3\xb6""ffnet werden:\n")) + english.getFullPathName());

    // Any existing file counts; the content is only a short header.
    english.replaceWithText ("%PDF-1.4");
    panel.openManual();
    e.giveVerdicts();
    // The German file is still missing, so the English one is opened.
    EXPECT_EQ (e.opened, juce::StringArray (english.getFullPathName()));

    const auto german = e.manual ("Orvanta - Handbuch.pdf");
    german.replaceWithText ("%PDF-1.4");
    panel.openManual();
    e.giveVerdicts();
    // Once the file in the UI language exists, it is preferred over English.
    EXPECT_EQ (e.opened[1], german.getFullPathName());
    EXPECT_EQ (e.user.boxes.size(), 1u);

    // A launcher that fails is reported like a missing file, when its
    // verdict comes.
    e.launcherWorks = false;
    panel.openManual();
    // No box before the verdict: the failure is reported only when the verdict arrives.
    EXPECT_EQ (e.user.boxes.size(), 1u);
    e.giveVerdicts();
    ASSERT_EQ (e.user.boxes.size(), 2u);
    EXPECT_TRUE (e.user.boxes.back().text().endsWith ("\n" + german.getFullPathName()));

    // A verdict after the editor closed shows nothing.
    panel.openManual();
    e.view.reset();
    e.giveVerdicts();
    // The verdict came after the view was reset, so no second failure box was added.
    EXPECT_EQ (e.user.boxes.size(), 2u);
}

TEST (HelpMenu, AManualTheRealLauncherFailsToOpenIsReportedOnceItsVerdictComesAndNotAfterTheEditorCloses)
{
    // The panel's own launcher, with an xdg-open on PATH that fails.
    const auto bin = createTemporaryFolder ("orvanta-launcher");
    // The script always exits with 3, and PATH is narrowed to its folder so the panel's own
    // launcher runs it.
    bin.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\nexit 3\n", false, false, "\n");
    bin.getChildFile ("xdg-open").setExecutePermission (true);
    ScopedEnvironmentVariable path ("PATH", bin.getFullPathName());

    for (const bool closeFirst : { false, true })
    {
        SCOPED_TRACE (closeFirst ? "editor closed" : "editor open");
        OpenEditor e;
        DialogRecorder user;
        e.panel().dialogs = user.presenter();
        const auto manual = e.harness.product.folder().getChildFile ("Orvanta - Manual.pdf");
        manual.replaceWithText ("%PDF-1.4");

        e.panel().openManual();
        // openManual returns before the launcher finishes, so no box exists yet.
        EXPECT_TRUE (user.boxes.empty());          // the launcher was not waited for

        if (closeFirst)
        {
            e.view.reset();
            // The pause gives the failing script time to end before pending messages are handled.
            juce::Thread::sleep (300);
            dispatchPendingMessages();
            EXPECT_TRUE (user.boxes.empty());
            continue;
        }

        ASSERT_TRUE (waitFor ([&] { return ! user.boxes.empty(); }));
        EXPECT_EQ (user.boxes.back().title(), "Manual");
        EXPECT_EQ (user.boxes.back().text(), "The manual could not be opened:\n" + manual.getFullPathName());
    }

    bin.deleteRecursively();
}

TEST (HelpMenu, UpdateResultsOfferTheDownloadOnlyForANewerVersion)
{
    HelpEditor e;
    const juce::String latest ("You have the latest version (1.2.1).");
    const juce::String unreadable ("The latest version number could not be read. Check the internet connection, or visit "
                                   ORVANTA_WEB_SITE ".");

    struct Case { const char* reply; juce::String text; int buttons; };
    const Case cases[] {
        { "1.2.2",   "Version 1.2.2 is available. You have version 1.2.1.", 2 },
        { "1.10",    "Version 1.10 is available. You have version 1.2.1.",  2 },
        { "1.2.1.9", latest,                                                1 },
        { "1.2.0",   latest,                                                1 },
        { "",        unreadable,                                            1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        e.user.boxes.clear();
        e.panel().showUpdateResult (c.reply);
        ASSERT_EQ (e.user.boxes.size(), 1u);

        const auto& options = e.user.boxes.back().options;
        EXPECT_EQ (options.getTitle(), "Updates");
        EXPECT_EQ (options.getMessage(), c.text);
        ASSERT_EQ (options.getNumButtons(), c.buttons);

        if (c.buttons == 2)
        {
            EXPECT_EQ (options.getButtonText (0), "Open the download page");
            EXPECT_EQ (options.getButtonText (1), "Later");
        }
        else
        {
            EXPECT_EQ (options.getButtonText (0), "OK");
        }
    }
}

TEST (HelpMenu, DownloadPageIsTheRootInFrenchTheEnglishPageOtherwiseAndNothingOnceThePanelIsGone)
{
    struct Case { int language; const char* page; };
    const Case cases[] {
        { 1, "/"              },
        { 0, "/index_eng.php" },
        { 2, "/index_eng.php" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        ScopedLanguage language (c.language);
        HelpEditor e;
        e.panel().showUpdateResult ("1.2.2");
        ASSERT_EQ (e.user.boxes.size(), 1u);

        // Answer 0 is "Later" and opens no page; answer 1 opens language 1's root page or the
        // English page for the others.
        e.user.boxes.back().answer (0);         // "Later"
        EXPECT_TRUE (e.pages.isEmpty());
        e.user.boxes.back().answer (1);
        EXPECT_EQ (e.pages, juce::StringArray ("https://" ORVANTA_WEB_SITE + juce::String (c.page)));
    }

    HelpEditor e;
    e.panel().showUpdateResult ("1.2.2");
    e.view.reset();                             // the host closes the editor
    e.user.boxes.back().answer (1);
    // The panel is gone, so answering 1 opens no page.
    EXPECT_TRUE (e.pages.isEmpty());
}

TEST (HelpMenu, UpdateCheckFromTheMenuIsRefusedWhileOneRunsAndItsAnswerIsShown)
{
    LocalHttpServer server;
    server.setReply (200, "1.2.2", 500);
    HelpEditor e;
    auto& panel = e.panel();
    panel.updateCheck.setServer (server.address());

    panel.showHelpMenu();
    e.user.menus.back().answer (2);
    // Answer 2 starts the check on its own thread.
    ASSERT_TRUE (panel.updateCheck.isThreadRunning());

    panel.showHelpMenu();
    // While the check runs, the menu's update item is disabled.
    EXPECT_FALSE (e.user.menus.back().isEnabled (2));
    // Answering it anyway starts no second check; the single box at the end shows it.
    e.user.menus.back().answer (2);          // a second start is refused

    ASSERT_TRUE (waitFor ([&] { return ! e.user.boxes.empty(); }));
    EXPECT_EQ (e.user.boxes.back().text(), "Version 1.2.2 is available. You have version 1.2.1.");

    panel.updateCheck.waitForThreadToExit (5000);
    panel.showHelpMenu();
    // Once the thread has ended, the item is enabled again.
    EXPECT_TRUE (e.user.menus.back().isEnabled (2));
    dispatchPendingMessages();
    // Pending messages are handled once more, so a second answer would show here.
    EXPECT_EQ (e.user.boxes.size(), 1u);     // one check, one answer
}

TEST (HelpMenu, ClosingTheEditorDuringACheckCancelsItAndShowsNothing)
{
    LocalHttpServer server;
    server.setReply (200, "1.2.2", 1000);
    HelpEditor e;
    e.panel().updateCheck.setServer (server.address());
    e.panel().showHelpMenu();
    e.user.menus.back().answer (2);

    const auto start = juce::Time::getMillisecondCounter();
    e.view.reset();
    // Closing must take less than UpdateCheck::stopTimeoutMilliseconds, so the check is stopped,
    // not waited out.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) UpdateCheck::stopTimeoutMilliseconds);

    dispatchPendingMessages();
    // No box is shown for a check stopped by closing the editor.
    EXPECT_TRUE (e.user.boxes.empty());
}
