// The reader's numbered errors. TXLSErrorManager raises EXLSError with the
// message "E<number>: <text>", counting the errors and remembering the last
// number, so that callers and tests can tell which check failed.
#pragma once

#include <string>

enum : int {
    XLSErrUnknownEncryption = 1002,
    XLSErrPasswordMissing = 1003,
    XLSErrPasswordWrong = 1004,
};

class TXLSErrorManager {
public:
    // The text of a numbered error, without the "E<number>: " prefix.
    static std::string Text(int number);
    [[noreturn]] void Error(int number);

    int Count() const { return ErrorCount; }
    int LastError() const { return LastNumber; }

private:
    int ErrorCount = 0;
    int LastNumber = 0;
};
