#include "matching.h"

#include "util/selection.h"
#include "xls/XLSSheetView.h"

int IndexOfSheet(const TSheetView& book, const std::string& name)
{
    for (int sheet = 0; sheet < book.SheetCount(); ++sheet)
        if (book.SheetName(sheet) == name)
            return sheet;
    return -1;
}

namespace {

}  // namespace

// The sheet's cells are visited once for all labels.
void MatchStatement(TSerachStrRec& search, const TSheetView& view, int d)
{
    std::vector<std::string> labels;
    for (const TSerachStr& item : search.Items) {
        labels.push_back(item.TextA);
        labels.push_back(item.TextB);
    }
    const TLabelIndex index(view, d, labels);
    search.Matched = true;
    for (TSerachStr& item : search.Items) {
        item.Row = index.Find(item.TextA, item.CountA);
        if (item.Row == -1)
            item.Row = index.Find(item.TextB, item.CountB);
    }
}

namespace {

// Writes the rows found into the working template, first row of each xh.
void WriteRows(const TSerachStrRec& search, TMemData& working)
{
    TSuspendViews suspended(working);
    for (const TSerachStr& item : search.Items) {
        if (item.Row == -1 || !working.Locate("xh", std::to_string(item.xh)))
            continue;
        working.SetAsString("rec", std::to_string(item.Row));
        working.Post();
    }
    working.First();
}

}  // namespace

std::string MatchSheetRows(TDBBuffer& buffer, TXLSBook& book)
{
    try {
        for (TSerachStrRec& search : buffer.SerachStrList)
            search.Matched = false;
        for (const TMBBt& display : buffer.MbBtList) {
            if (display.IsNsr)
                continue;
            const int s = IndexOfSelCWBB(display.cwbb_dm);
            const int c = buffer.IndexOfSerachStr(display.cwbb_dm);
            if (s <= 0 || c <= 0)
                continue;
            const TSelCWBB& choice = SelCWBBList[s];
            if (choice.FileName.empty() || choice.SheetName.empty())
                continue;
            book.SetFilename(choice.FileName);
            book.Read();
            TXLSSheetView view(book.SheetList());
            const int d = IndexOfSheet(view, choice.SheetName);
            if (d >= 0)
                MatchStatement(buffer.SerachStrList[c], view, d);
        }
        for (const TSerachStrRec& search : buffer.SerachStrList)
            if (search.Matched)
                WriteRows(search, buffer.GetNsrMb(search.cwbb_dm));
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}
