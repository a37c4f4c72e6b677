/* The FreeXL side of the workbook-reading benchmark: opens a .xls with
 * FreeXL, visits every cell of every worksheet and prints the same
 * "cells=N sum=S" line as `vennara-cli stat`. */
#include <freexl.h>
#include <stdio.h>

int main(int argc, char** argv) {
    const void* handle;
    unsigned int sheets, sheet, row, rows;
    unsigned short col, cols;
    long long cells = 0;
    double sum = 0;
    if (argc != 2 || freexl_open(argv[1], &handle) != FREEXL_OK) {
        fprintf(stderr, "usage: freexl_stat FILE.xls (a readable one)\n");
        return 1;
    }
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (sheet = 0; sheet < sheets; ++sheet) {
        if (freexl_select_active_worksheet(handle, (unsigned short)sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            continue;
        for (row = 0; row < rows; ++row)
            for (col = 0; col < cols; ++col) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, row, col, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL)
                    continue;
                ++cells;
                if (cell.type == FREEXL_CELL_INT) sum += cell.value.int_value;
                else if (cell.type == FREEXL_CELL_DOUBLE) sum += cell.value.double_value;
            }
    }
    freexl_close(handle);
    printf("cells=%lld sum=%.6g\n", cells, sum);
    return 0;
}
