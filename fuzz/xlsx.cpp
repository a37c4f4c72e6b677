// Fuzz target: an Office Open XML workbook from memory (ZIP, package
// relationships, shared strings, sheets), then every stored cell as text.
#include "xls/XLSReadXLSX.h"
#include "xls/XLSWorkbookData.h"

#include <cstdint>
#include <exception>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TXLSWorkbookData book;
    try {
        TXLSReadXLSX(book).Read(std::span<const std::uint8_t>(data, size));
        for (auto& sheet : book.Worksheets)
            sheet->ForEachCell([](int, int, const TCellValue& value) { (void)CellValueText(value); });
    } catch (const std::exception&) {
    }
    return 0;
}
