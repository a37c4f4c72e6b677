#include "columns.h"

#include "ascii.h"

std::string ColumnLetters(int col)
{
    std::string letters;
    // Bijective base 26 ("Z" + 1 is "AA"), counted in 64 bits so that the
    // largest int has its letters too.
    for (long long n = static_cast<long long>(col) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string CellA1Name(int col, int row)
{
    return ColumnLetters(col) + std::to_string(static_cast<long long>(row) + 1);
}

int ColLetterToNum(std::string_view letters)
{
    if (letters.size() == 1) {
        char c = AsciiUpper(letters[0]);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : -1;
    }
    if (letters.size() == 2 && AsciiUpper(letters[0]) == 'A') {
        char c = AsciiUpper(letters[1]);
        return c >= 'A' && c <= 'D' ? 27 + (c - 'A') : -1;
    }
    return -1;
}

std::string ColNumToLetter(int column)
{
    if (column < 1 || column > 30)
        return {};
    return ColumnLetters(column - 1);
}
