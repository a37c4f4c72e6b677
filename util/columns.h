// Workbook column letters and cell names.
#pragma once

#include <string>
#include <string_view>

// The letters of a zero-based column: 0 "A", 25 "Z", 26 "AA", 16383 "XFD",
// and so on past the sheet's last column; the empty text for a negative one.
std::string ColumnLetters(int col);

// The A1 name of a cell, column and row zero-based: "B7" for column 1, row 6.
std::string CellA1Name(int col, int row);

// The columns a mapping template can name: "A".."Z", "AA".."AD" (any ASCII
// letter case) give 1..30; anything else -1. Nothing is trimmed: " A" is not
// a column.
int ColLetterToNum(std::string_view letters);

// The inverse for 1..30: "A".."Z", "AA".."AD"; the empty text otherwise.
std::string ColNumToLetter(int column);
