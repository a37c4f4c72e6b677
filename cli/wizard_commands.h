// The wizard run headless: the taxpayer record, the statements of its type
// and a whole conversion, over the same logic the desktop windows call.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Options before the command: --db PATH (default: the program's database,
// see db/dblocation.h) and --verbose.
struct TCliContext {
    std::string DatabasePath;
    std::string OutFolder;  // where convert writes when --out is not given: beside the database
    std::ostream& Out;
    std::ostream& Err;
};

// Each answers the exit code: 0 done, 1 failed (message on Err), 2 bad usage.
int TaxpayerCommand(const TCliContext& context, const std::vector<std::string>& args);
int StatementsCommand(const TCliContext& context, const std::vector<std::string>& args);
// convert: problems stop the write unless --force; --strict also stops it for warnings.
int ConvertCommand(const TCliContext& context, const std::vector<std::string>& args);
// check: the conversion's check alone on Out, nothing written; exit 1 on
// problems (and on warnings with --strict).
int CheckCommand(const TCliContext& context, const std::vector<std::string>& args);
