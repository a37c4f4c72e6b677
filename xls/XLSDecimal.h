// Decimal texts of cell values to doubles, correctly rounded.
//
// A worksheet stores every number as the text of a double, mostly plain
// decimals ("-123", "4.25") or the shortest text that reads back as the
// double, which takes sixteen or seventeen digits for most fractions
// ("2.142857142857143"). Both are converted here without the general parser:
// digits that make an integer below 2^53 by one exact division, up to
// nineteen by an integer division wide enough to round correctly.
// Everything else (exponents, more digits, "inf") goes to std::from_chars,
// so that the result is always the double nearest to the text, ties to even.
#pragma once

#include <string_view>

// The double the whole of text denotes, in from_chars' general format ("."
// whatever the locale, no leading "+" or blanks); false, value untouched,
// when text is not such a number.
bool XLSDecimalToDouble(std::string_view text, double& value);
