// Eight-bit texts of binary workbooks before BIFF8, decoded by the code page
// that the workbook's CODEPAGE record names.
//
// The single-byte Windows code pages (874 Thai, 1250 to 1258) are decoded by
// tables of their upper halves, bytes below 0x80 being ASCII; 367 (ASCII)
// and 32769 (the Windows ANSI code page as BIFF2 and BIFF3 name it) read as
// 1252. Any other code page, and a workbook that names none, is read as the
// Chinese ANSI code page 936 (GBK), in which the Chinese workbooks this
// program is made for are written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// CodePage 0 stands for a workbook without a CODEPAGE record.
std::u16string DecodeCodePage(std::uint16_t codePage, std::span<const std::uint8_t> bytes);
