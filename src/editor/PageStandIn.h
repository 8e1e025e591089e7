#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Holds the place of a page that is not built yet (the effects page, the
    part-edit page): it draws nothing, and keeps the part shown and the page
    interface the panel uses. */
class PageStandIn  : public juce::Component
{
public:
    PageStandIn()                       { setInterceptsMouseClicks (false, false); }

    /** [message] */
    void refresh()                      { ++refreshes; }

    int part = 0;                       // the part shown (part-edit page)
    int refreshes = 0;
};
