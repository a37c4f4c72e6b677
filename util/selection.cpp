#include "selection.h"

TSelSKSSQ SelSKSSQ;
TSelCWBBList SelCWBBList;

int IndexOfSelCWBB(const std::string& code)
{
    for (std::size_t i = 0; i < SelCWBBList.size(); ++i)
        if (SelCWBBList[i].cwbb_dm == code)
            return static_cast<int>(i);
    return -1;
}
