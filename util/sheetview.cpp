#include "sheetview.h"

void TSheetView::ForEachText(int sheet, bool,
                             const std::function<void(int col, int row, std::string_view text)>& visit) const
{
    const int columns = ColCount(sheet);
    const int rows = RowCount(sheet);
    for (int col = 0; col < columns; ++col)
        for (int row = 0; row < rows; ++row)
            if (std::string text = CellText(sheet, col, row); !text.empty())
                visit(col, row, text);
}
