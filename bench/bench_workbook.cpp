// Cost of the workbook model against libxlsxwriter writing the same cells and formats bare:
//   (a) the model filled as the table export fills it (typed texts, ranges, frames, the
//       page layout with the wrapped rows measured), then written by writeWorkbookFile;
//   (b) the model's write alone (the same model as in a);
//   (c) the baseline: libxlsxwriter given the same values (numbers), the same texts and
//       the same formats, each made once beforehand.
// Two shapes: 28 sheets x 96 rows x 13 columns (one trunk group over 28 days) and
// 28 sheets x 1000 rows x 16 columns. Goal: a/c <= 2. Memory: the model's peak of live
// heap bytes while it is filled (a counting allocator), against the bytes of its cell
// values (8 per number, the UTF-8 length of a text). Goal: <= 2.
//
// bench_workbook [folder for the files, default a temporary one]

#include "BenchSupport.h"
#include "statistics/SheetLayout.h"
#include "statistics/Workbook.h"
#include "statistics/WorkbookWriter.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>
#include <xlsxwriter.h>

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void counted(long long bytes) {
    const long long now = liveBytes.fetch_add(bytes) + bytes;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// A counting allocator for the whole program: the size is kept in front of each block.
void* operator new(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    counted(static_cast<long long>(size));
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
    if (!p)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    counted(-static_cast<long long>(*block));
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

using namespace traxel;
using namespace traxel::bench;

namespace {

struct Shape {
    const char* name;
    int sheets;
    int rows;
    int columns; // from column B on
};

// What the cell (r, c) of a data row holds: times in B and C, numbers elsewhere.
double numberAt(int row, int column) {
    if (column <= 1)
        return (row % 96) / 96.0 + column / 96.0;
    return (row * 31 + column * 7) % 1000 / 4.0;
}

QString typedAt(int row, int column, const QLocale& locale) {
    if (column <= 1) {
        const int minutes = (row % 96) * 15 + column * 15;
        return QStringLiteral("%1:%2:00")
            .arg(minutes / 60 % 24)
            .arg(minutes % 60, 2, 10, QChar(u'0'));
    }
    return locale.toString(numberAt(row, column), 'g', 15);
}

// The texts typed into the data cells, made once: what the export spends on making them
// is not the model's.
std::vector<QString> typedTexts(const Shape& shape) {
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    std::vector<QString> texts;
    for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.columns; ++c)
            texts.push_back(typedAt(r, c, locale));
    return texts;
}

// The model filled as the table export does; `valueBytes` gets the bytes of its values.
Workbook fillModel(const Shape& shape, const std::vector<QString>& typed, long long& valueBytes) {
    Workbook book(QLocale(QLocale::Russian, QLocale::Russia));
    valueBytes = 0;
    const QString title = QStringLiteral("Данные по качеству  за 01.12.2026 c 0:00:00 по 23:59:00");
    const int last = 1 + shape.columns;
    for (int s = 0; s < shape.sheets; ++s) {
        Worksheet& sheet = s == 0 ? book.sheet(1) : book.addSheet();
        sheet.setLandscape();
        sheet.setName(QStringLiteral("%1.12.2026").arg(s + 1, 2, 10, QChar(u'0')));
        sheet.setCell(2, 3, title);
        sheet.range(QStringLiteral("C2"), QStringLiteral("C2")).setBold().setFontSize(12);
        sheet.rows(6)
            .setBold()
            .setHorizontalAlignment(xlCenter)
            .setVerticalAlignment(xlCenter)
            .setWrapText();
        sheet.columns(2, 3).setColumnWidth(6).setNumberFormat(QStringLiteral("h:mm"));
        valueBytes += title.toUtf8().size();
        for (int c = 0; c < shape.columns; ++c) {
            const QString header = QStringLiteral("Параметр %1").arg(c);
            sheet.setCell(6, 2 + c, header);
            valueBytes += header.toUtf8().size();
        }
        sheet.range(6, 2, 6, last).setBorderWeights(4, 4, 4, 4, 4, -4142);
        for (int r = 0; r < shape.rows; ++r)
            for (int c = 0; c < shape.columns; ++c)
                sheet.setCell(7 + r, 2 + c, typed[static_cast<std::size_t>(r * shape.columns + c)]);
        valueBytes += 8LL * shape.rows * shape.columns;
        sheet.range(7, 2, 6 + shape.rows, last)
            .setBorderWeights(4, 4, 4, 4, 4, 2)
            .setHorizontalAlignment(xlCenter)
            .setVerticalAlignment(xlCenter);
        layOutExportSheet(sheet, {6, 6, 3});
    }
    return book;
}

// The same cells and formats straight into libxlsxwriter.
void writeBare(const Shape& shape, const QString& path) {
    lxw_workbook* file = workbook_new(QFile::encodeName(path).constData());
    const auto format = [file](bool bold, int size, bool centred, bool wrap, const char* number,
                               std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                               std::uint8_t right) {
        lxw_format* f = workbook_add_format(file);
        if (bold)
            format_set_bold(f);
        if (size)
            format_set_font_size(f, size);
        if (centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (wrap)
            format_set_text_wrap(f);
        if (number)
            format_set_num_format(f, number);
        format_set_left(f, left);
        format_set_top(f, top);
        format_set_bottom(f, bottom);
        format_set_right(f, right);
        return f;
    };
    const int T = LXW_BORDER_THICK, t = LXW_BORDER_THIN;
    lxw_format* titleFormat = format(true, 12, false, false, nullptr, 0, 0, 0, 0);
    lxw_format* rowFormat = format(true, 0, true, true, nullptr, 0, 0, 0, 0);
    lxw_format* header = format(true, 0, true, true, nullptr, T, T, T, T);
    lxw_format* timeColumn = format(false, 0, false, false, "h:mm", 0, 0, 0, 0);
    // Data cells: first, inner and last row, time columns or not.
    lxw_format* data[3][2];
    for (int row = 0; row < 3; ++row)
        for (int time = 0; time < 2; ++time)
            data[row][time] = format(false, 0, true, false, time ? "h:mm" : nullptr, T,
                                     row == 0 ? T : t, row == 2 ? T : t, T);
    const std::string title = "Данные по качеству  за 01.12.2026 c 0:00:00 по 23:59:00";
    for (int s = 0; s < shape.sheets; ++s) {
        const std::string name =
            QStringLiteral("%1.12.2026").arg(s + 1, 2, 10, QChar(u'0')).toStdString();
        lxw_worksheet* sheet = workbook_add_worksheet(file, name.c_str());
        worksheet_set_landscape(sheet);
        worksheet_set_paper(sheet, 9);
        worksheet_fit_to_pages(sheet, 1, 0);
        worksheet_repeat_rows(sheet, 5, 5);
        worksheet_freeze_panes(sheet, 6, 3);
        worksheet_set_column(sheet, 1, 2, 6, timeColumn);
        worksheet_set_row(sheet, 5, 45, rowFormat); // the header's lines, known beforehand
        worksheet_write_string(sheet, 1, 2, title.c_str(), titleFormat);
        for (int c = 0; c < shape.columns; ++c) {
            const std::string text = QStringLiteral("Параметр %1").arg(c).toStdString();
            worksheet_write_string(sheet, 5, static_cast<lxw_col_t>(1 + c), text.c_str(), header);
        }
        for (int r = 0; r < shape.rows; ++r) {
            const int kind = r == 0 ? 0 : r == shape.rows - 1 ? 2 : 1;
            for (int c = 0; c < shape.columns; ++c)
                worksheet_write_number(sheet, static_cast<lxw_row_t>(6 + r),
                                       static_cast<lxw_col_t>(1 + c), numberAt(r, c),
                                       data[kind][c <= 1 ? 1 : 0]);
        }
    }
    if (workbook_close(file) != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QDir dir(folder);
    const Shape shapes[] = {{"28 sheets x 96 rows x 13 columns", 28, 96, 13},
                            {"28 sheets x 1000 rows x 16 columns", 28, 1000, 16}};
    for (const Shape& shape : shapes) {
        const QString modelPath = dir.filePath(QStringLiteral("model.xlsx"));
        const QString barePath = dir.filePath(QStringLiteral("bare.xlsx"));
        long long valueBytes = 0;
        const std::vector<QString> typed = typedTexts(shape);
        const double filledAndWritten = best(3, [&] {
            const Workbook book = fillModel(shape, typed, valueBytes);
            writeWorkbookFile(book, modelPath);
        });
        const long long before = liveBytes.load();
        peakBytes.store(before);
        const Workbook book = fillModel(shape, typed, valueBytes);
        const long long modelPeak = peakBytes.load() - before;
        const long long modelHeld = liveBytes.load() - before;
        const double writtenOnly = best(3, [&] { writeWorkbookFile(book, modelPath); });
        const double bare = best(3, [&] { writeBare(shape, barePath); });
        std::printf("%s\n", shape.name);
        std::printf("  bare libxlsxwriter            %8.1f ms\n", bare * 1000);
        std::printf("  model filled and written      %8.1f ms   ratio %.2f (goal <= 2)\n",
                    filledAndWritten * 1000, filledAndWritten / bare);
        std::printf("  model written                 %8.1f ms   ratio %.2f\n", writtenOnly * 1000,
                    writtenOnly / bare);
        std::printf("  cell values %lld bytes; model peak %lld bytes, ratio %.2f (goal <= 2); "
                    "held %lld, ratio %.2f\n",
                    valueBytes, modelPeak,
                    static_cast<double>(modelPeak) / static_cast<double>(valueBytes), modelHeld,
                    static_cast<double>(modelHeld) / static_cast<double>(valueBytes));
    }
    return 0;
}
