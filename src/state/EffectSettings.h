#pragma once

//==============================================================================
/** The GM2 global reverb and chorus settings that all four outputs share. */
struct EffectSettings
{
    bool reverbOn       = true;
    int  reverbType     = 4;    // GM2 reverb type code; 4 = Large Hall
    int  reverbTime     = 64;
    bool chorusOn       = true;
    int  chorusType     = 2;    // GM2 chorus type code; 2 = Chorus 3
    int  chorusRate     = 3;
    int  chorusDepth    = 19;
    int  chorusFeedback = 8;
    int  chorusToReverb = 0;

    bool operator== (const EffectSettings&) const = default;
};
