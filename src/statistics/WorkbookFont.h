#pragma once

#include <QStringView>

namespace traxel {

// The font of a written workbook is the writer's default, Calibri 11; LibreOffice shows it
// with Carlito, whose glyphs have the same widths. Texts are measured with a table of those
// widths rather than with the toolkit's font metrics: the core has no display, and the
// widths must be those of the spreadsheet's font, not of whatever font this machine has.
constexpr double workbookFontPoints = 11;
// The height of a row of one line in the workbook font; a line of a wrapped text takes as
// much (the spreadsheet's own line of 13.4 points and its margins fit in it).
constexpr double workbookLinePoints = 15;

// The width of `text` in the workbook font at `points`, in points. A character that the
// tables do not hold counts as wide as the widest one they hold.
double textWidth(QStringView text, double points, bool bold);

// The lines `text` takes when wrapped into `width` points: broken at spaces and line
// breaks, a word wider than the line broken between characters; at least 1.
int wrappedLineCount(QStringView text, double width, double points, bool bold);

// The width of a column of `characters` (the width unit of the spreadsheet: a digit of the
// default font), in points, and the characters a column needs for `points`.
double columnPoints(double characters);
double columnCharacters(double points);

} // namespace traxel
