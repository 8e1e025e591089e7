#pragma once

namespace Lang
{
    //==========================================================================
    /** Told when the UI language of the process changes. Every open editor is
        one; it registers itself in Lang::listeners() and rebuilds its texts. */
    struct Listener
    {
        virtual ~Listener() = default;

        /** [message] The language has changed: Lang::currentLanguage() holds
            the new one. */
        virtual void languageChanged() = 0;
    };
}
