// "$"-separated texts of the header rows.
//
// A header cell reads "text$align$width"; the search columns read "1$5".
// Blanks are removed first, then the text is cut at each "$". Control
// characters also end an item, and an item that opens with a double quote is
// read up to its closing quote (a doubled quote stands for one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One parsed header cell.
struct TBaseBt {
    std::string Text;
    std::string Align = "L";  // "L" left, "C" centred, anything else right
    int Width = 0;            // parsed, not used for display
};

// The items of a "$"-separated text; the empty text gives none.
std::vector<std::string> SplitDelimited(std::string_view text);

// Header cell -> (Text, Align, Width); fewer than three items give ("", "L", 0).
TBaseBt ParseBaseBt(std::string_view text);

// Item n (from 1) of the text; throws std::out_of_range when there is none.
std::string DelimitedItem(std::string_view text, int n);
