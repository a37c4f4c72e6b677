// The BIFF side of a workbook read: TBIFFBook opens the file's workbook
// stream, keeps the BIFF version found and runs the record loop, which hands
// every record to its handler and follows the substreams: the workbook
// globals, then one substream per sheet named by a BOUNDSHEET record.
//
// A failure inside the loop is reported as "Error on reading record # n, ID
// Offs: POS\r" followed by the original message; failures while opening are
// reported as they are. A workbook encrypted with a password other than the
// format's default one fails with the numbered error XLSErrPasswordMissing,
// and so does a password-protected .xlsx (a compound document holding the
// encrypted package), which is found while opening.
#pragma once

#include "xls/XLSErrors.h"
#include "xls/XLSWorkbookData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TXLSStream;

class TBIFFBook {
public:
    TBIFFBook(TXLSWorkbookData& book, TXLSErrorManager& errors) : Book(book), Errors(errors) {}

    // Reads the named file, or a copy of a file's content, into the workbook
    // data, which the caller has cleared.
    void ReadFile(const std::string& fileName);
    void ReadContent(std::vector<std::uint8_t> content);

    TExcelVersion Version() const { return FileVersion; }
    // Largest record body of the version: 2080 bytes before BIFF8, 8224 from it.
    std::size_t MaxRecordSize() const { return FileVersion >= xvExcel97 ? 8224 : 2080; }

private:
    void ReadRecords(TXLSStream& stream);

    TXLSWorkbookData& Book;
    TXLSErrorManager& Errors;
    TExcelVersion FileVersion = xvNone;
};
