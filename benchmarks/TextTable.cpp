/*
 * Lays out a header and rows as fixed-width text. The constructor stores the header as the first
 * row, and addRow fits each later row to the header's column count. toString measures each
 * column's widest cell across all rows, then writes the header, a dashed rule and the rows.
 */
#include "TextTable.h"

#include <algorithm>
#include <cstdio>

TextTable::TextTable (std::vector<std::string> header)
{
    rows.push_back (std::move (header));
}

void TextTable::addRow (std::vector<std::string> cells)
{
    // Rows longer than the header are cut and shorter ones filled with empty cells, so every row
    // has exactly one cell per width in toString.
    cells.resize (rows.front().size());
    rows.push_back (std::move (cells));
}

std::string TextTable::toString() const
{
    std::vector<size_t> widths (rows.front().size(), 0);

    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max (widths[c], row[c].size());

    std::string text;

    auto addLine = [&] (const std::vector<std::string>& row)
    {
        for (size_t c = 0; c < row.size(); ++c)
        {
            const std::string padding (widths[c] - row[c].size(), ' ');

            if (c > 0)
                text += "  ";

            text += c == 0 ? row[c] + padding : padding + row[c];
        }

        while (! text.empty() && text.back() == ' ')
            text.pop_back();

        text += '\n';
    };

    addLine (rows.front());

    size_t total = 0;

    for (const auto w : widths)
        total += w;

    // The rule spans all columns plus their two-space gaps: widths 4 and 6 give 4 + 6 + 2 = 12
    // dashes.
    text += std::string (total + 2 * (widths.size() - 1), '-') + '\n';

    for (size_t r = 1; r < rows.size(); ++r)
        addLine (rows[r]);

    return text;
}

std::string TextTable::fixed (double value, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    return text;
}
