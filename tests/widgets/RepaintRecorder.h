#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/** Records the repaints a component asks for. Installed as the component's
    cached image, it sees every repaint of a visible component even without a
    window; the component owns it, so keep only the pointer. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Installs a recorder on the component (made visible) and returns it. */
    static RepaintRecorder& on (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder();
        c.setVisible (true);
        c.setCachedComponentImage (recorder);
        recorder->clear();      // installing it repaints
        return *recorder;
    }

    int whole = 0;                                  // repaints of the whole component
    std::vector<juce::Rectangle<int>> areas;        // repaints of a part of it

    void clear()          { whole = 0; areas.clear(); }
    bool none() const     { return whole == 0 && areas.empty(); }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                               { ++whole; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}
};
