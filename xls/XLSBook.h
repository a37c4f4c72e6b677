// TXLSBook, the one object through which the application reads a workbook:
// set Filename, Read, then find a sheet by name or take it by position and
// ask it for cell values.
//
// ".xls" and ".xlm" files are read as binary workbooks by name; any other
// file is opened first and read as a binary workbook unless it is a ZIP
// package (an Office Open XML workbook). Every Read starts from an empty
// workbook; a failed read leaves no sheet.
#pragma once

#include "xls/BIFFBook.h"
#include "xls/XLSErrors.h"
#include "xls/XLSWorkbookData.h"

#include <memory>
#include <string>
#include <string_view>

class TXLSBook {
public:
    // A new workbook holds one empty sheet "Sheet1".
    TXLSBook();

    const std::string& Filename() const { return FileName; }
    void SetFilename(std::string fileName) { FileName = std::move(fileName); }
    // xvExcel97 after a binary read began, xvExcel2007 before and for ZIP packages.
    TExcelVersion Version() const { return BookVersion; }
    TXLSErrorManager& Errors() { return ErrorManager; }

    // Reads the file named by Filename; raises EXLSError on any failure.
    // Errors().LastError() then tells a numbered failure (XLSErrors.h) from
    // any other (0): XLSErrPasswordMissing (1003) for a workbook that needs
    // a password, an .xls encrypted with one other than the format's
    // default or a password-protected .xlsx, whatever the file's name.
    void Read();

    int SheetCount() const { return static_cast<int>(Data.Worksheets.size()); }
    // std::out_of_range for an index outside 0 .. SheetCount() - 1.
    TXLSWorksheet& Sheets(int index);
    // The first sheet whose name equals name (UTF-8) apart from the case of
    // the letters A to Z; null when none does.
    TXLSWorksheet* SheetByName(std::string_view name);
    // The sheets in order, for views that follow the book across reads.
    const std::vector<std::unique_ptr<TXLSWorksheet>>& SheetList() const { return Data.Worksheets; }
    // Whether the workbook counts its dates from 1904-01-01 (some Mac workbooks)
    // rather than from 1900.
    bool Date1904() const { return Data.Date1904; }

private:
    void Clear();

    std::string FileName;
    TExcelVersion BookVersion = xvExcel2007;
    TXLSErrorManager ErrorManager;
    TXLSWorkbookData Data;
    std::unique_ptr<TBIFFBook> Biff; // the binary read of the last Read
};
