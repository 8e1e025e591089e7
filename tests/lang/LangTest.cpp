#include "editor/AppSettings.h"
#include "lang/Lang.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    juce::String utf8 (const char* text)     { return juce::String::fromUTF8 (text); }

    const auto bankLabel = utf8 (ORVANTA_DEFAULT_BANK_LABEL);

    /** Points the settings file at a temporary home and leaves the process in
        English with no editors registered, whatever a test changed. */
    class LangTest : public testing::Test
    {
    protected:
        void SetUp() override       { Lang::currentLanguage() = 0; }
        void TearDown() override    { Lang::currentLanguage() = 0; Lang::listeners().clear(); }

        TemporaryHome home;
    };

    /** An editor as the language sees it: records which editor was told, and
        the language current at that moment. */
    struct RecordingEditor : Lang::Listener
    {
        RecordingEditor (char nameIn, std::vector<juce::String>& logIn) : name (nameIn), log (logIn) {}
        void languageChanged() override     { log.push_back (juce::String::charToString (name) + juce::String (Lang::currentLanguage())); }

        char name;
        std::vector<juce::String>& log;
    };

    const std::initializer_list<const char*> statusPhrases {
        "Sound engine not started", "FluidSynth not found: ", "FluidSynth could not start", "Sound bank unreadable: ",
        "Sound bank not found: ", " not found, ", " unreadable, ", " (velocity filter not removed)"
    };

    const std::initializer_list<const char*> importPhrases {
        "Part ", "Unknown reverb type ", "Unknown chorus type ", "Polyphony limit "
    };
}

//==============================================================================
TEST_F (LangTest, TranslateGivesTheStoredCellOrTheEnglishWithASingleEllipsis)
{
    struct Case { int language; const char* text; juce::String expected; };
    const Case cases[] = {
        { 0, "Sound bank...",           utf8 ("Sound bank…") },
        { 0, "Check for updates...",    utf8 ("Check for updates…") },
        { 0, "PEAK",                    "PEAK" },
        { 2, "Parts",                   "Parts" },
        { 2, "Reset GM2",               "GM2-Reset" },
        { 2, "Sound bank...",           utf8 ("Klangbank…") },
        { 1, "Check for updates...",    utf8 ("Rechercher une mise à jour...") },   // stored with three stops
        { 1, "Display colour: %1",      "Couleur des afficheurs : %1" },
        { 3, "PEAK",                    utf8 ("MÁX") },
        { 5, "Version %1 is available. You have version %2.", utf8 ("A versão %1 está disponível. Você tem a versão %2.") },
        { 1, " not found, ",            " introuvable, " },
        // Not keys: looked up by the whole text, exactly.
        { 1, "PORTAMENTO",              "PORTAMENTO" },
        { 1, "sound bank...",           utf8 ("sound bank…") },
        { 4, "Sound bank... ",          utf8 ("Sound bank… ") },
        { 3, "",                        "" },
        // The build's default bank stands in for the one the texts name.
        { 0, "Back to GeneralUser GS",  "Back to " + bankLabel },
        { 1, "Back to GeneralUser GS",  utf8 ("Revenir à ") + bankLabel },
        { 5, "Back to GeneralUser GS",  "Voltar para " + bankLabel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + c.text);
        Lang::currentLanguage() = c.language;
        EXPECT_EQ (Lang::translate (c.text), c.expected);
    }

    for (int language = 0; language < Lang::numLanguages; ++language)
    {
        Lang::currentLanguage() = language;
        EXPECT_EQ (Lang::translate ("PORTAMENTO"), "PORTAMENTO") << language;
    }
}

TEST_F (LangTest, TranslatePhrasesReplacesOnlyTheListedPhrases)
{
    // A running engine's status holds no phrase: unchanged in every language.
    const juce::String running = "FluidSynth 2.3.1, " + bankLabel + ", 44100 Hz";

    for (int language = 0; language < Lang::numLanguages; ++language)
    {
        Lang::currentLanguage() = language;
        EXPECT_EQ (Lang::translatePhrases (running, statusPhrases), running) << language;
    }

    struct Case { int language; const char* text; const std::initializer_list<const char*>& phrases; juce::String expected; };
    const Case cases[] = {
        { 1, "Sound bank not found: /home/me/Banks/piano.sf2", statusPhrases,
             "Banque de sons introuvable : /home/me/Banks/piano.sf2" },
        { 2, "FluidSynth 2.3.1, piano.sf2 not found, FluidR3 GM, 48000 Hz (velocity filter not removed)", statusPhrases,
             "FluidSynth 2.3.1, piano.sf2 nicht gefunden, FluidR3 GM, 48000 Hz (Velocity-Filter nicht entfernt)" },
        { 3, "FluidSynth 2.3.1, a.sf2 unreadable, FluidR3 GM, 44100 Hz", statusPhrases,
             "FluidSynth 2.3.1, a.sf2 ilegible, FluidR3 GM, 44100 Hz" },
        { 0, "Sound bank not found: /x.sf2 (velocity filter not removed)", statusPhrases,
             "Sound bank not found: /x.sf2 (velocity filter not removed)" },
        // The import report: every occurrence, the rest stays English.
        { 4, "Part 3: Character +2; Part 12: Character -1", importPhrases,
             "Parte 3: Character +2; Parte 12: Character -1" },
        { 5, "Unknown reverb type 9", importPhrases,
             utf8 ("Tipo de reverberação desconhecido 9") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Lang::currentLanguage() = c.language;
        EXPECT_EQ (Lang::translatePhrases (c.text, c.phrases), c.expected);
    }

    // An empty phrase is skipped, not matched everywhere.
    Lang::currentLanguage() = 1;
    EXPECT_EQ (Lang::translatePhrases ("Part 1", { "", "Part " }), "Partie 1");
}

//==============================================================================
TEST_F (LangTest, StoredLanguageCodesAreReadExactly)
{
    struct Case { const char* file; int language; };
    const Case cases[] = {
        { nullptr, 0 },
        { "en", 0 }, { "fr", 1 }, { "de", 2 }, { "es", 3 }, { "it", 4 }, { "pt", 5 },
        { "IT", 0 }, { "FR", 0 }, { "French", 0 }, { "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file != nullptr ? c.file : "no key");
        home.writeSettings (c.file != nullptr ? settingsXml ({ { "displayColour", "blue" }, { "language", c.file } })
                                              : settingsXml ({ { "displayColour", "blue" } }));
        EXPECT_EQ (Lang::readLanguageSetting(), c.language);
    }

    home.writeSettings (settingsXml ({ { "language", "de" } }).dropLastCharacters (14));
    EXPECT_EQ (Lang::readLanguageSetting(), 0) << "truncated file";
}

TEST_F (LangTest, ChoosingALanguageStoresItAndTellsEveryEditor)
{
    home.writeSettings (settingsXml ({ { "displayColour", "blue" } }));

    std::vector<juce::String> told;
    RecordingEditor a ('a', told), b ('b', told);
    Lang::listeners() = { &a, &b };

    Lang::chooseLanguage (1);

    // Stored at once, beside the colour; current before anyone is told.
    EXPECT_EQ (readSetting (SettingsKeys::language, "en"), "fr");
    EXPECT_EQ (readDisplayColourSetting(), 2);
    EXPECT_EQ (Lang::currentLanguage(), 1);
    EXPECT_EQ (told, (std::vector<juce::String> { "a1", "b1" }));
    EXPECT_EQ (Lang::translate ("Parts"), "Parties");

    // The ticked language: no rebuild, and the file is not rewritten.
    const auto before = home.settingsText();
    Lang::chooseLanguage (1);
    EXPECT_EQ (told.size(), 2u);
    EXPECT_EQ (home.settingsText(), before);

    // An editor that has gone is not told; a menu id past the end is the
    // last language.
    Lang::listeners() = { &b };
    Lang::chooseLanguage (9);
    EXPECT_EQ (readSetting (SettingsKeys::language, "en"), "pt");
    EXPECT_EQ (told.back(), "b5");
    EXPECT_EQ (told.size(), 3u);
}

TEST_F (LangTest, ASettingsFileThatCannotBeWrittenStillChangesTheLanguage)
{
    home.settingsFile().createDirectory();    // no file can be written there

    std::vector<juce::String> told;
    RecordingEditor a ('a', told);
    Lang::listeners() = { &a };

    Lang::chooseLanguage (2);
    EXPECT_EQ (Lang::currentLanguage(), 2);
    EXPECT_EQ (told, (std::vector<juce::String> { "a2" }));
    EXPECT_EQ (Lang::translate ("Reset GM2"), "GM2-Reset");
}

//==============================================================================
// The language is read once per process, on first use: each case runs in a
// fresh process of its own (gtest's "threadsafe" style runs this binary again
// for just this test), which exits with the language it saw.
TEST (LangStartDeathTest, AProcessTakesItsLanguageFromTheSettingsFileOnce)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case { const char* stored; int language; };
    const Case cases[] = { { "it", 4 }, { "IT", 0 }, { nullptr, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "no file");
        TemporaryHome home;

        if (c.stored != nullptr)
            home.writeSettings (settingsXml ({ { "language", c.stored } }));

        EXPECT_EXIT ({
            const int first = Lang::currentLanguage();
            home.writeSettings (settingsXml ({ { "language", "de" } }));   // seen by the next process only
            const int later = Lang::currentLanguage();
            home.folder().deleteRecursively();
            std::_Exit (first == later ? first : 100 + later);
        }, testing::ExitedWithCode (c.language), "");
    }
}
