#include "statistics/SheetLayout.h"

#include "statistics/Workbook.h"

namespace traxel {

void layOutExportSheet(Worksheet& sheet, const SheetHeadings& headings) {
    PageSetup& page = sheet.pageSetup();
    page.landscape = true;
    page.paper = PageSetup::Paper::A4;
    page.fitToPageWidth = true;
    if (headings.firstRow > 0 && headings.lastRow >= headings.firstRow) {
        page.repeatedFirstRow = headings.firstRow;
        page.repeatedLastRow = headings.lastRow;
        page.frozenRows = headings.lastRow;
    }
    page.frozenColumns = headings.lastNameColumn;
    sheet.fitColumnsToWords(headings.firstRow, headings.lastRow);
    sheet.fitWrappedRows();
}

} // namespace traxel
