// The Chinese ANSI code page (936, GBK) at the edges of a UTF-8 application.
//
// Inside the application every text is UTF-8. GBK appears in two places: old
// binary workbooks store 8-bit texts in it, and column widths are measured in
// its bytes (a Chinese character counts two). This header is the only
// interface; codepage_iconv.cpp implements it with iconv, and a Windows build
// may implement it with the system's code-page functions instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the text's GBK form. A character that GBK cannot hold counts one,
// as the "?" it would become; invalid UTF-8 bytes count one each.
std::size_t GbkByteLength(std::string_view utf8);

// GBK bytes to UTF-8. Bytes that are no GBK character become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
