#include "statistics/WorkbookWriter.h"

#include "statistics/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <xlsxwriter.h>

namespace traxel {

namespace {

std::uint8_t lxwBorder(BorderLine line) {
    switch (line) {
    case BorderLine::None:
        return LXW_BORDER_NONE;
    case BorderLine::Hairline:
        return LXW_BORDER_HAIR;
    case BorderLine::Thin:
        return LXW_BORDER_THIN;
    case BorderLine::Medium:
        return LXW_BORDER_MEDIUM;
    case BorderLine::Thick:
        return LXW_BORDER_THICK;
    }
    return LXW_BORDER_NONE;
}

// One libxlsxwriter format per look in use, made when first needed.
class Formats {
public:
    Formats(const Workbook& book, lxw_workbook* file) : book_(book), file_(file) {}

    lxw_format* of(std::uint16_t index) {
        if (index == 0)
            return nullptr;
        if (index >= made_.size())
            made_.resize(static_cast<std::size_t>(book_.styleCount()), nullptr);
        lxw_format*& format = made_[index];
        if (!format)
            format = make(book_.styleAt(index));
        return format;
    }

private:
    lxw_format* make(const CellStyle& style) {
        lxw_format* format = workbook_add_format(file_);
        if (!format)
            return nullptr;
        if (style.bold)
            format_set_bold(format);
        if (style.fontSize != 0)
            format_set_font_size(format, style.fontSize);
        if (style.wrap)
            format_set_text_wrap(format);
        switch (style.horizontal) {
        case HorizontalAlignment::General:
            break;
        case HorizontalAlignment::Left:
            format_set_align(format, LXW_ALIGN_LEFT);
            break;
        case HorizontalAlignment::Center:
            format_set_align(format, LXW_ALIGN_CENTER);
            break;
        case HorizontalAlignment::Right:
            format_set_align(format, LXW_ALIGN_RIGHT);
            break;
        }
        switch (style.vertical) {
        case VerticalAlignment::Bottom:
            break;
        case VerticalAlignment::Center:
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case VerticalAlignment::Top:
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
            break;
        }
        if (style.numberFormat != 0)
            format_set_num_format(format,
                                  book_.numberFormatAt(style.numberFormat).toUtf8().constData());
        if (style.fill != noFill) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, static_cast<lxw_color_t>(style.fill));
        }
        format_set_left(format, lxwBorder(style.left));
        format_set_top(format, lxwBorder(style.top));
        format_set_bottom(format, lxwBorder(style.bottom));
        format_set_right(format, lxwBorder(style.right));
        return format;
    }

    const Workbook& book_;
    lxw_workbook* file_;
    std::vector<lxw_format*> made_;
};

// The paper codes of the spreadsheet file.
constexpr std::uint8_t paperA4 = 9;

// A sheet's name as a formula writes it: always quoted, an apostrophe doubled. (The
// writer's own quoting leaves names such as "01.12.2026" bare, which the spreadsheet
// programs do not read as a sheet.)
std::string quotedSheetName(const QString& name) {
    QString quoted = name;
    quoted.replace(QChar(u'\''), QStringLiteral("''"));
    return QString(QChar(u'\'') + quoted + QChar(u'\'')).toStdString();
}

// The rows printed at the top of every page: the spreadsheet's name "Print_Titles" of the
// sheet.
void writeRepeatedRows(const Worksheet& sheet, lxw_workbook* file) {
    const PageSetup& page = sheet.pageSetup();
    if (page.repeatedFirstRow < 1 || page.repeatedLastRow < page.repeatedFirstRow)
        return;
    const std::string quoted = quotedSheetName(sheet.name());
    const std::string name = quoted + "!_xlnm.Print_Titles";
    const std::string rows = "=" + quoted + "!$" + std::to_string(page.repeatedFirstRow) + ":$" +
                             std::to_string(page.repeatedLastRow);
    workbook_define_name(file, name.c_str(), rows.c_str());
}

void writePageSetup(const PageSetup& page, lxw_worksheet* out) {
    if (page.landscape)
        worksheet_set_landscape(out);
    if (page.paper == PageSetup::Paper::A4)
        worksheet_set_paper(out, paperA4);
    if (page.fitToPageWidth)
        worksheet_fit_to_pages(out, 1, 0);
    if (page.frozenRows > 0 || page.frozenColumns > 0)
        worksheet_freeze_panes(out, static_cast<lxw_row_t>(page.frozenRows),
                               static_cast<lxw_col_t>(page.frozenColumns));
    if (!page.pageBreaksAbove.empty()) {
        std::vector<lxw_row_t> breaks; // ends with 0, as the writer wants it
        for (const int row : page.pageBreaksAbove)
            if (row > 1)
                breaks.push_back(static_cast<lxw_row_t>(row - 1));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(out, breaks.data());
    }
}

// Rows with a look of their own or a height of their own.
void writeRowFormats(const Worksheet& sheet, lxw_worksheet* out, Formats& formats) {
    for (const auto& [row, style] : sheet.rowStyles()) {
        const double height = sheet.rowHeight(row);
        worksheet_set_row(out, static_cast<lxw_row_t>(row - 1),
                          height < 0 ? LXW_DEF_ROW_HEIGHT : height, formats.of(style));
    }
    for (const auto& [row, height] : sheet.rowHeights())
        if (!sheet.rowStyles().contains(row))
            worksheet_set_row(out, static_cast<lxw_row_t>(row - 1), height, nullptr);
}

void writeSheet(const Worksheet& sheet, lxw_worksheet* out, Formats& formats) {
    writePageSetup(sheet.pageSetup(), out);
    const std::vector<Worksheet::ColumnInfo>& columns = sheet.columnInfo();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Worksheet::ColumnInfo& info = columns[i];
        if (info.width < 0 && !info.styled)
            continue;
        const auto column = static_cast<lxw_col_t>(i);
        worksheet_set_column(out, column, column, info.width < 0 ? LXW_DEF_COL_WIDTH : info.width,
                             info.styled ? formats.of(info.style) : nullptr);
    }
    writeRowFormats(sheet, out, formats);
    for (const CellArea& merge : sheet.merges())
        worksheet_merge_range(
            out, static_cast<lxw_row_t>(merge.top - 1), static_cast<lxw_col_t>(merge.left - 1),
            static_cast<lxw_row_t>(merge.bottom - 1), static_cast<lxw_col_t>(merge.right - 1), "",
            formats.of(sheet.styleIndexAt(merge.top, merge.left)));
    const std::string& texts = sheet.texts();
    const std::vector<Worksheet::Row>& rows = sheet.rowList();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Worksheet::Row& line = rows[r];
        const auto row = static_cast<lxw_row_t>(r);
        for (std::size_t i = 0; i < line.cells.size(); ++i) {
            const Worksheet::Cell& cell = line.cells[i];
            const auto column = static_cast<lxw_col_t>(line.first - 1 + i);
            switch (cell.kind()) {
            case static_cast<int>(CellValue::Kind::Number):
                worksheet_write_number(out, row, column, Worksheet::numberOf(cell),
                                       formats.of(cell.style()));
                break;
            case static_cast<int>(CellValue::Kind::Text):
                worksheet_write_string(out, row, column, texts.data() + cell.textOffset(),
                                       formats.of(cell.style()));
                break;
            case static_cast<int>(CellValue::Kind::Empty):
                if (cell.style() != 0)
                    worksheet_write_blank(out, row, column, formats.of(cell.style()));
                break;
            default: // a place no one touched
                break;
            }
        }
    }
}

QString partName(const QString& path) {
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    return info.absoluteDir().filePath(QStringLiteral(".%1.%2-%3.part")
                                           .arg(info.fileName())
                                           .arg(::getpid())
                                           .arg(counter.fetch_add(1)));
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw EWorkbookWriteError(QStringLiteral("Не удалось записать книгу в файл \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

void writeWorkbookFile(const Workbook& book, const QString& path, ExistingFile existing) {
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        fail(path, QStringLiteral("папка не существует."));
    if (existing == ExistingFile::Keep && target.exists())
        fail(path, QStringLiteral("такой файл уже есть."));

    const QString part = partName(target.absoluteFilePath());
    const QByteArray partPath = QFile::encodeName(part);
    lxw_workbook_options options{};
    lxw_workbook* file = workbook_new_opt(partPath.constData(), &options);
    if (!file)
        fail(path, QStringLiteral("недостаточно памяти."));
    Formats formats(book, file);
    for (int position = 1; position <= book.sheetCount(); ++position) {
        const Worksheet& sheet = book.sheet(position);
        lxw_worksheet* out = workbook_add_worksheet(file, sheet.name().toUtf8().constData());
        if (!out) {
            workbook_close(file);
            QFile::remove(part);
            fail(path, QStringLiteral("лист \"%1\" не принят.").arg(sheet.name()));
        }
        writeSheet(sheet, out, formats);
        writeRepeatedRows(sheet, file);
    }
    const lxw_error closed = workbook_close(file);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(part);
        fail(path, QString::fromUtf8(lxw_strerror(closed)));
    }
    if (existing == ExistingFile::Replace) {
        if (::rename(partPath.constData(),
                     QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
            QFile::remove(part);
            fail(path, QStringLiteral("файл не удалось заменить."));
        }
    } else if (!QFile::rename(part, target.absoluteFilePath())) {
        QFile::remove(part);
        fail(path, QStringLiteral("такой файл уже есть."));
    }
}

} // namespace traxel
