// The inspection commands; see inspect.h. Cell texts are those the
// conversion writes (general decimal form, True/False, error texts), with
// backslash, TAB, CR and LF escaped so that every cell stays on one line.
#include "cli/inspect.h"

#include <util/columns.h>
#include <util/utf.h>
#include <xls/XLSBook.h>

#include <cstdio>
#include <ostream>
#include <variant>

namespace {

void ReadBook(TXLSBook& book, const std::string& file) {
    book.SetFilename(file);
    book.Read();
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

const char* KindName(const TXLSWorksheet& sheet, int col, int row, const TCellValue& value) {
    if (std::holds_alternative<TCellEmpty>(value)) return "empty";
    if (std::holds_alternative<bool>(value)) return "bool";
    if (std::holds_alternative<double>(value)) return "number";
    // Errors answer with their text; the store still knows them apart.
    const auto ref = sheet.Cells().FindCell(col, row);
    const TXLSCellKind kind = ref ? sheet.Cells().CellKind(*ref) : ckNone;
    return kind == ckError || kind == ckFormulaError ? "error" : "text";
}

}  // namespace

int ListSheets(const std::string& file, std::ostream& out) {
    TXLSBook book;
    ReadBook(book, file);
    for (int i = 0; i < book.SheetCount(); ++i) out << Utf16ToUtf8(book.Sheets(i).Name()) << '\n';
    return 0;
}

int ListCells(const std::string& file, const std::string& sheetName, std::ostream& out, std::ostream& err) {
    TXLSBook book;
    ReadBook(book, file);
    TXLSWorksheet* sheet = book.SheetByName(sheetName);
    if (!sheet) {
        err << "工作簿“" << file << "”中没有工作表“" << sheetName << "”。\n";
        return 1;
    }
    // A fourth field marks what the value alone does not tell: a date, or a
    // formula whose result the file does not hold (its value a stand-in).
    sheet->ForEachCell([&](int col, int row, const TCellValue& value) {
        out << CellA1Name(col, row) << '\t' << KindName(*sheet, col, row, value) << '\t'
            << Escaped(CellValueText(value));
        switch (sheet->CellKind(col, row)) {
        case TCellKind::Date: out << "\tdate"; break;
        case TCellKind::UncachedFormula: out << "\tuncached"; break;
        case TCellKind::Plain: break;
        }
        out << '\n';
    });
    return 0;
}

int SheetStatistics(const std::string& file, std::ostream& out) {
    TXLSBook book;
    ReadBook(book, file);
    long long cells = 0;
    double sum = 0;
    // A stored cell's kind decides its value's alternative: only blanks are
    // Empty (no stored cell is Null), and numbers and numeric formula
    // results are the doubles. So the walk reads kinds and numbers, a run
    // of cells of one code at a time, and builds no values.
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXLSCellStore& store = book.Sheets(i).Cells();
        store.ForEachRun([&](int, const TXLSCellRun& run) {
            switch (store.CellKind(run.Ref(0))) {
            case ckBlank: return;
            case ckNumber: store.ForEachNumber(run, [&sum](double value) { sum += value; }); break;
            case ckFormulaNumber: sum += store.GetFormulaNumber(run.Ref(0)); break;
            default: break;
            }
            cells += run.Cols;
        });
    }
    char line[64];
    std::snprintf(line, sizeof line, "cells=%lld sum=%.6g\n", cells, sum);
    out << line;
    return 0;
}
