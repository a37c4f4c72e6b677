// Rules of the mapping editor that need no window: how a cell looks, whether
// it may be edited, which keys a cell takes, how its text is shown, and the
// check and save of every chosen statement when the step is left.
//
// Grid rows count from 0; row 0 is the template's column row.
#pragma once

#include "db/dbbuffer.h"
#include "wizard/filing.h"
#include "xls/XLSBook.h"

#include <string>

enum class TCellStyle { ReadOnly, Edit, Request };

// The rec column: grey in the column row, pale yellow elsewhere.
TCellStyle RecCellStyle(int gridRow);
// An sj cell by its code (null or empty reads "0"): "2" "5" "9" grey, "4" yellow, else white.
TCellStyle SjCellStyle(const std::string& code);

bool CanEditRec(int gridRow);
bool CanEditSj(const std::string& code);

// Backspace and Enter always pass. rec takes digits; an sj cell of the
// column row takes ASCII letters; other sj cells take everything.
bool AcceptRecKey(char32_t key);
bool AcceptSjKey(int gridRow, char32_t key);

// What the column row stores for typed letters: upper case.
std::string UpperLetters(std::string text);

// Blanks shown as character 127 so that they can be seen; the text stays as stored.
std::string SjDisplayText(std::string text);

// Column width in pixels from the measured caption and longest text.
int ColumnWidth(int captionWidth, int longestTextWidth);

// CheckNsrMb of every chosen statement until the first answer that is not "ok".
std::string CheckAll(TDBBuffer& buffer);
// Remembers in each chosen statement's working template the text of the
// sheet's label cell at every mapped row, so that a later workbook shows
// whether the row moved. A workbook that cannot be read leaves the texts.
void CaptureRowLabels(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing);
// CaptureRowLabels, then SaveNsrMb of every chosen statement until the first failure.
std::string SaveAll(TDBBuffer& buffer, TXLSBook& book, const TFiling& filing);

// Every item of the chosen statements without a workbook row, one line
// each: "资产负债表：第3行 应收票据".
std::vector<std::string> UnmatchedLines(TDBBuffer& buffer);

// The question asked before an incomplete mapping is saved.
extern const char* const IncompleteMappingQuestion;
// The question with the items that have no row listed (at most 12, then a count).
std::string IncompleteMappingQuestionFor(const std::vector<std::string>& unmatched);
