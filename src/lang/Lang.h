#pragma once

#include "LangListener.h"
#include "Languages.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <span>
#include <vector>

//==============================================================================
/*  The editor's UI language. Every visible text is written in English in the
    code and shown through translate; texts composed of phrases (engine status,
    import report) go through translatePhrases. The language is one value per
    process, shared by every instance: read from the settings file the first
    time it is needed, changed only by the language menu (chooseLanguage),
    which stores it in the settings file and tells every open editor.

    Where a text names "GeneralUser GS", the bank the product ships, translate
    shows the label of the bank this build ships (ORVANTA_DEFAULT_BANK_LABEL),
    in every language. The table keeps the product's own text, so callers and
    the table agree on one key whatever the build's bank is.
*/
namespace Lang
{
    /** [message] The text in the current language: for a key of the
        translation table, its translation as stored (in English, the key with
        every "..." shown as a single "…"); any other text comes back as it is,
        with "..." shown as "…" too. */
    juce::String translate (const char* english);

    /** [message] The text with every occurrence of each phrase replaced by its
        translation, phrase after phrase in the order given (the result of one
        is the input of the next). Empty phrases are skipped; whatever is not a
        listed phrase (file names, numbers) stays as it is. */
    juce::String translatePhrases (const juce::String& text, std::span<const char* const> phrases);
    juce::String translatePhrases (const juce::String& text, std::initializer_list<const char*> phrases);

    /** [message] The UI language of the process: an index into languageNames
        and languageCodes. Read from the settings file on first use (once per
        process, safely from any thread) and written only by chooseLanguage. */
    int& currentLanguage();

    /** [message] Every open editor; editors add themselves when they are built
        and remove themselves first thing when they are destroyed. Not owned. */
    std::vector<Listener*>& listeners();

    /** [message] The language menu's choice (0..5, clamped): stores its code in
        the settings file, on disk when this returns, and when it differs from
        the current language, makes it current and tells every listener, in
        the order they were added. Choosing the current language tells no one. */
    void chooseLanguage (int language);

    /** [message] The language stored in the settings file: the index of its
        code, compared exactly, so "IT" or an unknown code reads as English, as
        does a missing or unreadable file. Reads the file on every call;
        currentLanguage() keeps the first answer for the process. */
    int readLanguageSetting();
}
