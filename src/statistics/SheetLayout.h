#pragma once

namespace traxel {

class Worksheet;

// Where a sheet's headings are: the rows over the columns (repeated on every printed page,
// kept on screen while the rows below them scroll) and the columns that name each row (kept
// on screen while the columns right of them scroll). Rows and columns count from 1.
struct SheetHeadings {
    int firstRow = 0;
    int lastRow = 0;
    int lastNameColumn = 0; // 0: none
};

// Lays out a finished export sheet for the screen and for paper: A4 landscape, scaled to
// one page wide, the heading rows repeated on every printed page, the panes frozen below
// them and right of the name columns, every column as wide as the longest word of its
// heading, and every row with wrapped text as high as its lines. Call it when the sheet's
// values and column widths are final.
void layOutExportSheet(Worksheet& sheet, const SheetHeadings& headings);

} // namespace traxel
