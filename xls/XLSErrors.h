// The reader's failures and warnings.
//
// Every failure of the reader raises EXLSError with a fixed English text
// that says what was wrong and, where it helps, where (the record, the part,
// the cell). Callers show that text; they do not parse it. Only the
// failures of encrypted workbooks are numbered, because callers answer a
// workbook they cannot open without its password with a message of their
// own. TXLSErrorManager raises them with the message "E<number>: <text>"
// and remembers the number, so that after a failed TXLSBook::Read
// Errors().LastError() is XLSErrPasswordMissing for a workbook, .xls or
// .xlsx, that needs a password, XLSErrUnknownEncryption for an .xls
// encrypted in a way the reader does not decrypt, and 0 when the read
// failed for any other reason.
// XLSErrPasswordWrong is never raised by this reader, which tries the
// format's default password alone; callers name it beside
// XLSErrPasswordMissing for a reader that would take a password.
//
// Warnings (things a reader passes over, such as elements it does not
// know) are kept with their number and never end a read; a hostile file
// cannot make the list grow without bound.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Every failure inside the workbook reader; the message is the reader's fixed
// English text, numbered ("E<number>: ") only when TXLSErrorManager raised it.
class EXLSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The numbered failures, all of encrypted workbooks.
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
