// Fuzz target: an Office Open XML workbook from memory (ZIP, package
// relationships, shared strings, styles, sheets), then every stored cell as
// text and as its kind.
#include "fuzz/readback.h"
#include "xls/XLSReadXLSX.h"

#include <cstdint>
#include <exception>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TXLSWorkbookData book;
    try {
        TXLSReadXLSX(book).Read(std::span<const std::uint8_t>(data, size));
        ReadBackCells(book);
    } catch (const std::exception&) {
    }
    return 0;
}
