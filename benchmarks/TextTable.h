#pragma once

#include <string>
#include <vector>

//==============================================================================
/** A table printed in aligned columns: the first column to the left, the
    others, which hold figures, to the right. */
class TextTable
{
public:
    explicit TextTable (std::vector<std::string> header);

    void addRow (std::vector<std::string> cells);

    /** The header, a rule and the rows, each line ending in a newline. */
    std::string toString() const;

    /** A number with a fixed count of decimals. */
    static std::string fixed (double value, int decimals);

private:
    std::vector<std::vector<std::string>> rows;     // the header first
};
