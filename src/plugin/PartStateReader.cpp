/*
 * Follows channel messages into 16 part states the same way the engine reads them. read keeps only
 * whole channel messages and hands control changes to controlChange. controlChange keeps each
 * part's RPN/NRPN selection and pending bank select, and passes data entry to dataEntry. The kept
 * state starts from GM2 defaults, which forget sets. It starts again on each GM2 reset NRPN, or
 * from the engine's published copy through startFrom before the queued messages are read.
 */
#include "PartStateReader.h"

#include "engine/ChannelMessage.h"
#include "plugin/ParameterMessages.h"

#include <juce_core/juce_core.h>

PartStateReader::PartStateReader() noexcept
{
    // Without this the pending bank MSBs would all be 0, not each part's GM2 default.
    forget();
}

void PartStateReader::forget() noexcept
{
    selections.fill (RpnState{});
    bankLsb.fill (0);

    for (int p = 0; p < SynthState::numParts; ++p)
    {
        // A whole default part is built for each index, because the default bank can depend on the
        // part.
        PartState gm2Default;
        setGm2DefaultPart (gm2Default, p);
        bankMsb[(size_t) p] = gm2Default.bankMsb;
    }
}

void PartStateReader::startFrom (const std::array<RpnState, SynthState::numParts>& engineSelections,
                                 const std::array<int, SynthState::numParts>& engineBankMsb,
                                 const std::array<int, SynthState::numParts>& engineBankLsb) noexcept
{
    selections = engineSelections;
    bankMsb = engineBankMsb;
    bankLsb = engineBankLsb;
}

void PartStateReader::read (Parts& parts, const uint8_t* data, int numBytes) noexcept
{
    // As the engine reads them: only whole channel messages.
    if (! isWholeChannelMessage (data, numBytes))
        return;

    const int status = data[0];
    const auto type = status & 0xf0;
    // The low nibble is the part index 0..15, one less than the part numbers ParameterMessages
    // takes.
    const auto part = status & 0x0f;

    if (type == 0xb0)
    {
        controlChange (parts, part, data[1], data[2]);
    }
    else if (type == 0xc0)
    {
        // The bank select waiting for it chooses the bank, and the GM2 banks
        // the kind of part; any other bank leaves the kind as it was.
        auto& p = parts[(size_t) part];
        // A bank select alone changes no part field; it is applied here. It is not cleared
        // afterwards, so a later program change with no new bank select reuses it.
        p.bankMsb = bankMsb[(size_t) part];
        p.bankLsb = bankLsb[(size_t) part];
        p.program = data[1];

        if (p.bankMsb == 120)
            p.drum = true;
        else if (p.bankMsb == 121)
            p.drum = false;

        // A program change puts every drum note back to its default. That is why
        // addPartStateMessages sends the edited drum notes after the program change.
        p.resetDrumNotes();
    }
}

void PartStateReader::controlChange (Parts& parts, int part, int c, int v) noexcept
{
    auto& p = parts[(size_t) part];
    auto& selection = selections[(size_t) part];

    switch (c)
    {
        case 0:   bankMsb[(size_t) part] = v; return;
        case 32:  bankLsb[(size_t) part] = v; return;
        // NRPN and RPN numbers share one pair of fields. The CC101/CC100 127 that closes an
        // addNrpn therefore leaves nrpn false, with both numbers at 127.
        case 99:  selection.parameterMsb = v; selection.nrpn = true;  return;
        case 98:  selection.parameterLsb = v; selection.nrpn = true;  return;
        case 101: selection.parameterMsb = v; selection.nrpn = false; return;
        case 100: selection.parameterLsb = v; selection.nrpn = false; return;
        case 6:
        case 38:  dataEntry (parts, part, c, v); return;
        case 126:
        case 127: p.mono = c == 126; return;
        // Only portamento and the selection change; every other field of the part keeps its value.
        case 121: p.portamento = false; selection.deselect(); return;   // the engine keeps the portamento time
        case 7:   p.level = v; return;
        case 10:  p.pan = v; return;
        case 5:   p.portamentoTime = v; return;
        case 65:  p.portamento = v >= 64; return;
        case 91:  p.reverb = v; return;
        case 93:  p.chorus = v; return;
        default:  break;
    }

    if (c >= 71 && c <= 78)
        p.soundControllers()[c - 71] = v;
}

void PartStateReader::dataEntry (Parts& parts, int part, int c, int v) noexcept
{
    auto& p = parts[(size_t) part];
    auto& selection = selections[(size_t) part];

    // An NRPN's value is its CC6 alone. CC38, and any data entry under an RPN selection, goes to
    // enterRegisteredData.
    if (c == 6 && selection.nrpn)
    {
        if (selection.parameterMsb == eqNrpnMsb)
        {
            switch (selection.parameterLsb)
            {
                case eqOnNrpn:
                    p.eqOn = v >= 64;
                    break;

                // This resets all 16 parts, not just this one. forget then clears the selection
                // that led here.
                case 127:   // GM2 reset
                    for (int m = 0; m < SynthState::numParts; ++m)
                        setGm2DefaultPart (parts[(size_t) m], m);

                    forget();
                    break;

                default:
                    for (size_t band = 0; band < eqBandNrpn.size(); ++band)
                        if (selection.parameterLsb == eqBandNrpn[band])
                            p.eqGains()[band] = juce::jlimit (52, 76, v);

                    break;
            }
        }
        else if (selection.parameterMsb >= 24 && selection.parameterMsb <= 30 && p.drum
                  && selection.parameterLsb < PartState::numDrumNotes)
        {
            setDrumNoteParam (p.drumNotes[(size_t) selection.parameterLsb], selection.parameterMsb, v);
        }

        return;
    }

    selection.enterRegisteredData (p, c, v);
}
