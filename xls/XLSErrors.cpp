// The numbered failures and the warnings of a read; see XLSErrors.h.
#include "xls/XLSErrors.h"

#include "xls/RC4Crypt.h"

#include <util/utf.h>

std::string TXLSErrorManager::Text(int number) {
    switch (number) {
    case XLSErrUnknownEncryption:
        return "Unknown type of encryption";
    case XLSErrPasswordMissing:
        return "File is encrypted, password missing. If you think the file is unencrypted, try \"" +
               Utf16ToUtf8(XLSDefaultPassword) + "\"";
    case XLSErrPasswordWrong:
        return "File is encrypted, password is wrong.";
    default:
        return "Unknown error";
    }
}

void TXLSErrorManager::Error(int number) {
    ++ErrorCount;
    LastNumber = number;
    throw EXLSError("E" + std::to_string(number) + ": " + Text(number));
}

void TXLSErrorManager::Warning(int number, std::string text) {
    ++WarningTotal;
    if (KeptWarnings.size() < MaxWarningsKept) KeptWarnings.push_back({number, std::move(text)});
}

void TXLSErrorManager::ClearWarnings() {
    KeptWarnings.clear();
    WarningTotal = 0;
}
