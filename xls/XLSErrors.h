// The reader's numbered errors. TXLSErrorManager raises EXLSError with the
// message "E<number>: <text>", counting the errors and remembering the last
// number, so that callers and tests can tell which check failed: after a
// failed TXLSBook::Read, Errors().LastError() is that number (for instance
// XLSErrPasswordMissing for a workbook, .xls or .xlsx, that needs a
// password), 0 when the read failed for any other reason. Warnings
// (things a reader passes over, such as elements it does not know) are kept
// with their number and never end a read; a hostile file cannot make the
// list grow without bound.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Every failure inside the workbook reader; the message is the reader's fixed
// English text, numbered ("E<number>: ") when TXLSErrorManager raised it.
class EXLSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    // The number of the last error raised; 0 when none has been since
    // ClearLastError (which every read of TXLSBook begins with).
    int LastError() const { return LastNumber; }
    void ClearLastError() { LastNumber = 0; }

    struct TWarning {
        int Number;
        std::string Text;
    };
    static constexpr std::size_t MaxWarningsKept = 100;

    // Records a warning; only the first MaxWarningsKept are kept, all are counted.
    void Warning(int number, std::string text);
    const std::vector<TWarning>& Warnings() const { return KeptWarnings; }
    int WarningCount() const { return WarningTotal; }
    // Forgets the warnings of an earlier read.
    void ClearWarnings();

private:
    int ErrorCount = 0;
    int LastNumber = 0;
    std::vector<TWarning> KeptWarnings;
    int WarningTotal = 0;
};
