// The reader front; see XLSBook.h. The worksheets of the workbook data are
// the sheet list, each knowing its position in it.
#include "xls/XLSBook.h"

#include "xls/XLSReadXLSX.h"

#include "util/ascii.h"
#include "util/paths.h"
#include "util/utf.h"

#include <stdexcept>

namespace {

// The extension from the last "." of the name part, lower case, dot included.
std::string LowerExtension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return AsciiLowered(std::string_view(fileName).substr(dot));
}

}  // namespace

TXLSBook::TXLSBook() { Data.AddWorksheet(u"Sheet1"); }

void TXLSBook::Clear() {
    Data.Clear();
    ErrorManager.ClearWarnings();
    Biff.reset();
}

void TXLSBook::Read() {
    ErrorManager.ClearLastError();
    const std::string extension = LowerExtension(FileName);
    if (extension == ".xls" || extension == ".xlm") {
        Clear();
        BookVersion = xvExcel97;
        Biff = std::make_unique<TBIFFBook>(Data, ErrorManager);
        try {
            Biff->ReadFile(FileName);
        } catch (...) {
            Data.Clear();
            throw;
        }
        return;
    }
    std::vector<std::uint8_t> content;
    try {
        content = ReadWholeFile(FileName);
    } catch (const std::runtime_error& e) {
        throw EXLSError(e.what());
    }
    Clear();
    if (content.size() >= 4 && content[0] == 'P' && content[1] == 'K' && content[2] == 3 && content[3] == 4) {
        BookVersion = xvExcel2007;
        try {
            TXLSReadXLSX(Data, [this](int number, const std::string& text) { ErrorManager.Warning(number, text); })
                .Read(content);
        } catch (...) {
            Data.Clear();
            throw;
        }
        return;
    }
    BookVersion = xvExcel97;
    Biff = std::make_unique<TBIFFBook>(Data, ErrorManager);
    try {
        Biff->ReadContent(std::move(content));
    } catch (...) {
        Data.Clear();
        throw;
    }
}

TXLSWorksheet& TXLSBook::Sheets(int index) {
    if (index < 0 || index >= SheetCount()) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *Data.Worksheets[std::size_t(index)];
}

TXLSWorksheet* TXLSBook::SheetByName(std::string_view name) {
    for (const auto& sheet : Data.Worksheets) {
        if (AsciiEqualNoCase(Utf16ToUtf8(sheet->Name()), name)) return sheet.get();
    }
    return nullptr;
}
