// Fuzz target: a binary workbook from memory (compound document, records,
// decryption, globals, cells), then every stored cell read back as text and
// as its kind.
#include "fuzz/readback.h"
#include "xls/BIFFBook.h"

#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TXLSWorkbookData book;
    TXLSErrorManager errors;
    try {
        TBIFFBook(book, errors).ReadContent(std::vector<std::uint8_t>(data, data + size));
        ReadBackCells(book);
    } catch (const std::exception&) {
    }
    return 0;
}
