#include "wizard/filing.h"

const TSelCWBB* TFiling::Choice(const std::string& code) const
{
    for (std::size_t i = 1; i < Statements.size(); ++i)
        if (Statements[i].cwbb_dm == code)
            return &Statements[i];
    return nullptr;
}

std::vector<std::string> TFiling::ChosenCodes() const
{
    std::vector<std::string> codes;
    for (const TSelCWBB& choice : Statements)
        if (choice.cwbb_dm != "0" && !choice.FileName.empty() && !choice.SheetName.empty())
            codes.push_back(choice.cwbb_dm);
    return codes;
}
