// The database test fixture with the wizard's workbook fixtures at hand.
#pragma once

#include "dbtest.h"

#include "util/paths.h"
#include "wizard/filing.h"

#include <fstream>
#include <sstream>

inline const std::string StatementsXls = VENNARA_SOURCE_DIR "/tests/wizard/fixtures/statements.xls";
inline const std::string StatementsXlsx = VENNARA_SOURCE_DIR "/tests/wizard/fixtures/statements.xlsx";

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every wizard test has a filing of its own.
class WizardTest : public DbTest {
protected:
    TFiling filing;

    // rec of the working template's row with this xh.
    std::string Rec(const std::string& code, const char* xh)
    {
        TMemData& table = buffer.GetNsrMb(code);
        return table.Locate("xh", xh) ? table.AsString("rec") : "<no row>";
    }
    void SetRec(const std::string& code, const char* xh, const char* rec)
    {
        TMemData& table = buffer.GetNsrMb(code);
        ASSERT_TRUE(table.Locate("xh", xh));
        table.SetAsString("rec", rec);
        table.Post();
    }
};
