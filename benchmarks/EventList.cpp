/*
 * Keeps a song's event list as a small text file: a header line "rate R", a line "samples N", then
 * one line for each event holding its sample position in decimal and its bytes in two-digit hex.
 * save() writes the events in their order, and load() reads them back the same way, so a second
 * process gets the list the first one built.
 */
#include "EventList.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool EventList::save (const std::string& path) const
{
    std::ofstream out (path);
    out << "rate " << sampleRate << "\nsamples " << totalSamples << '\n';

    for (const auto& event : events)
    {
        out << event.position;

        for (const auto byte : event.bytes)
        {
            char hex[4];
            // The byte is promoted to int for %02x, so each byte becomes a space and two hex
            // digits, for example 0x90 gives " 90"; four chars hold those three and the
            // terminator.
            std::snprintf (hex, sizeof (hex), " %02x", byte);
            out << hex;
        }

        out << '\n';
    }

    return out.good();
}

bool EventList::load (const std::string& path)
{
    std::ifstream in (path);
    std::string word;

    if (! (in >> word >> sampleRate) || word != "rate" || ! (in >> word >> totalSamples) || word != "samples")
        return false;

    events.clear();
    std::string line;
    // Consumes the rest of the "samples" line, so the loop below starts on the first event line.
    std::getline (in, line);

    while (std::getline (in, line))
    {
        std::istringstream fields (line);
        SongEvent event;

        // The position is read in decimal, before std::hex is set on this line's own stream.
        if (! (fields >> event.position))
            return false;

        unsigned int byte = 0;

        while (fields >> std::hex >> byte)
            event.bytes.push_back ((uint8_t) byte);

        // A line with a position but no bytes counts as damage, which also rejects an empty line
        // inside the file.
        if (event.bytes.empty())
            return false;

        events.push_back (std::move (event));
    }

    return true;
}
