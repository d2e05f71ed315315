#include "statistics/Workbook.h"
#include "statistics/WorkbookPlace.h"
#include "statistics/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace traxel {
namespace {

// Debian's own python3 sees the python3-openpyxl package; another one may not.
const char* const python = "/usr/bin/python3";

const char* const dumpScript = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            b = c.border
            cells[c.coordinate] = {
                "value": c.value.isoformat() if hasattr(c.value, "isoformat") else c.value,
                "isDate": getattr(c, "is_date", False),
                "format": c.number_format,
                "bold": bool(c.font.b), "size": c.font.sz,
                "h": c.alignment.horizontal, "v": c.alignment.vertical,
                "wrap": bool(c.alignment.wrap_text),
                "borders": [b.left.style, b.top.style, b.bottom.style, b.right.style],
            }
    widths = {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth}
    out.append({"name": ws.title, "orientation": ws.page_setup.orientation, "cells": cells,
                "widths": widths, "merges": sorted(str(r) for r in ws.merged_cells.ranges)})
print(json.dumps(out))
)";

QJsonArray readBack(const QString& path) {
    QProcess process;
    process.start(QString::fromLatin1(python),
                  {QStringLiteral("-c"), QString::fromUtf8(dumpScript), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

TEST(WorkbookFile, ReadsBackAsTheModelSays) {
    if (!QFileInfo::exists(QString::fromLatin1(python)))
        GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook book(QLocale(QLocale::Russian, QLocale::Russia));
    Worksheet& first = book.sheet(1);
    first.setName(QStringLiteral("02.06.2003"));
    first.setLandscape();
    first.setCell(2, 3, QStringLiteral("Данные по качеству  за 02.06.2003 c 0:00:00 по 23:59:00"));
    first.range(QStringLiteral("C2"), QStringLiteral("C2")).setBold().setFontSize(12);
    first.rows(6)
        .setBold()
        .setHorizontalAlignment(xlCenter)
        .setVerticalAlignment(xlCenter)
        .setWrapText();
    first.setCell(6, 2, QStringLiteral("с..."));
    first.columns(2).setColumnWidth(6).setNumberFormat(QStringLiteral("ч:мм"));
    first.columns(4).setColumnWidth(10);
    first.setCell(7, 2, QStringLiteral("9:00:00"));
    first.setCell(7, 4, QStringLiteral("2,5"));
    first.setCell(7, 5, QStringLiteral(" - "));
    first.setCell(7, 6, QStringLiteral("=1+1"));
    first.setCell(7, 7, QStringLiteral("02.06.2003"));
    first.range(QStringLiteral("B7"), QStringLiteral("E8")).setBorderWeights(4, 4, 4, 4, 4, 2);
    Worksheet& second = book.addSheet();
    second.setCell(5, 3, QStringLiteral("Входящая составляющая"));
    second.range(QStringLiteral("C5"), QStringLiteral("E5"))
        .merge()
        .setBorderWeights(4, 4, 4, 4, xlNone, xlNone);

    const QString path = QDir(dir.path()).filePath(QStringLiteral("book.xlsx"));
    writeWorkbookFile(book, path);
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject s1 = sheets[0].toObject();
    EXPECT_EQ(s1[QStringLiteral("name")].toString(), QStringLiteral("02.06.2003"));
    EXPECT_EQ(s1[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
    const QJsonObject cells = s1[QStringLiteral("cells")].toObject();
    const QJsonObject c2 = cells[QStringLiteral("C2")].toObject();
    EXPECT_EQ(c2[QStringLiteral("value")].toString(), first.cell(2, 3).text);
    EXPECT_TRUE(c2[QStringLiteral("bold")].toBool());
    EXPECT_EQ(c2[QStringLiteral("size")].toDouble(), 12);
    const QJsonObject b6 = cells[QStringLiteral("B6")].toObject();
    EXPECT_TRUE(b6[QStringLiteral("bold")].toBool());
    EXPECT_TRUE(b6[QStringLiteral("wrap")].toBool());
    EXPECT_EQ(b6[QStringLiteral("h")].toString(), QStringLiteral("center"));
    EXPECT_EQ(b6[QStringLiteral("v")].toString(), QStringLiteral("center"));
    EXPECT_EQ(b6[QStringLiteral("format")].toString(), QStringLiteral("h:mm"));
    const QJsonObject b7 = cells[QStringLiteral("B7")].toObject();
    EXPECT_TRUE(b7[QStringLiteral("isDate")].toBool()); // a time of day reads back as a time
    EXPECT_EQ(b7[QStringLiteral("value")].toString(), QStringLiteral("09:00:00"));
    EXPECT_EQ(b7[QStringLiteral("format")].toString(), QStringLiteral("h:mm"));
    EXPECT_EQ(b7[QStringLiteral("borders")].toArray(),
              (QJsonArray{QStringLiteral("thick"), QStringLiteral("thick"), QStringLiteral("thin"),
                          QStringLiteral("thick")}));
    EXPECT_EQ(cells[QStringLiteral("D7")].toObject()[QStringLiteral("value")].toDouble(), 2.5);
    EXPECT_EQ(cells[QStringLiteral("E7")].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral(" - "));
    EXPECT_EQ(cells[QStringLiteral("F7")].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("=1+1"));
    EXPECT_EQ(cells[QStringLiteral("F7")].toObject()[QStringLiteral("format")].toString(),
              QStringLiteral("General"));
    EXPECT_TRUE(cells[QStringLiteral("G7")].toObject()[QStringLiteral("isDate")].toBool());
    EXPECT_EQ(cells[QStringLiteral("G7")].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("2003-06-02T00:00:00"));
    EXPECT_EQ(cells[QStringLiteral("E8")].toObject()[QStringLiteral("borders")].toArray(),
              (QJsonArray{QStringLiteral("thick"), QStringLiteral("thin"), QStringLiteral("thick"),
                          QStringLiteral("thick")}));
    // The writer pads widths a little.
    EXPECT_NEAR(s1[QStringLiteral("widths")].toObject()[QStringLiteral("B")].toDouble(), 6, 1);
    EXPECT_NEAR(s1[QStringLiteral("widths")].toObject()[QStringLiteral("D")].toDouble(), 10, 1);

    const QJsonObject s2 = sheets[1].toObject();
    EXPECT_EQ(s2[QStringLiteral("name")].toString(), QStringLiteral("Лист2"));
    EXPECT_NE(s2[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
    EXPECT_EQ(s2[QStringLiteral("merges")].toArray(), QJsonArray{QStringLiteral("C5:E5")});
    EXPECT_EQ(s2[QStringLiteral("cells")]
                  .toObject()[QStringLiteral("C5")]
                  .toObject()[QStringLiteral("value")]
                  .toString(),
              QStringLiteral("Входящая составляющая"));
    EXPECT_EQ(s2[QStringLiteral("cells")]
                  .toObject()[QStringLiteral("E5")]
                  .toObject()[QStringLiteral("borders")]
                  .toArray()[3]
                  .toString(),
              QStringLiteral("thick"));
}

TEST(WorkbookFile, NewFilesNeverReplaceOldOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook book;
    const QDateTime now(QDate(2026, 12, 24), QTime(7, 5, 9));
    const QString first = writeNewWorkbook(book, dir.path(), now);
    const QString second = writeNewWorkbook(book, dir.path(), now);
    const QString third = writeNewWorkbook(book, dir.path(), now);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Traxel-20261224-070509.xlsx"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Traxel-20261224-070509-2.xlsx"));
    EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("Traxel-20261224-070509-3.xlsx"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no parts left
}

TEST(WorkbookFile, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook book;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("no/such/book.xlsx"));
    try {
        writeWorkbookFile(book, missing);
        ADD_FAILURE() << "written";
    } catch (const EWorkbookWriteError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("book.xlsx")));
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(QDir(dir.path()).filePath(QStringLiteral("probe")));
        !probe.open(QIODevice::WriteOnly)) {
        EXPECT_THROW(writeNewWorkbook(book, dir.path(), QDateTime::currentDateTime()),
                     EWorkbookWriteError);
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A book of `sheets` sheets of rows x columns numbers: random ones, or all the same.
Workbook numbers(int sheets, int rows, int columns, bool random) {
    Workbook book;
    std::mt19937_64 numbers(7);
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        Worksheet& out = sheet == 1 ? book.sheet(1) : book.addSheet();
        for (int row = 1; row <= rows; ++row)
            for (int column = 1; column <= columns; ++column)
                out.setNumber(row, column,
                              random ? static_cast<double>(numbers() >> 11) / 9007199254740992.0
                                     : 1.0);
    }
    return book;
}

// Where the workbook library fails, the error tells it in our words alone (its own lines
// never reach the terminal) and the old file stays; where it fails without noticing (its
// temporary files cut off), the book is not taken for written. A limit on the size of a
// file makes it fail: while it writes the zip (each sheet alone stays under the limit),
// or while it writes a sheet larger than the limit.
TEST(WorkbookFile, ALibraryFailureIsToldInOurWordsAlone) {
    const struct {
        const char* name;
        Workbook book;
        const char* said;
    } cases[] = {
        {"the zip beyond the limit", numbers(10, 25, 30, true), "Файл слишком велик"},
        {"a sheet beyond the limit", numbers(1, 4000, 3, false),
         "Часть \"xl/worksheets/sheet1.xml\" книги оборвана"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("book.xlsx"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QString errors = QDir(dir.path()).filePath(QStringLiteral("stderr"));
        std::fflush(stderr);
        const int terminal = ::dup(STDERR_FILENO);
        const int capture = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(capture, 0);
        ::dup2(capture, STDERR_FILENO);
        ::close(capture);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit unlimited = limit;
        limit.rlim_cur = 40000;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString message;
        try {
            writeWorkbookFile(c.book, path);
        } catch (const EWorkbookWriteError& error) {
            message = error.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);
        std::fflush(stderr);
        ::dup2(terminal, STDERR_FILENO);
        ::close(terminal);

        EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось записать книгу в файл \"%1\". ")
                                           .arg(QDir::toNativeSeparators(path))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("ZIP"))) << message.toStdString();
        QFile captured(errors);
        ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
        EXPECT_EQ(captured.readAll(), QByteArray());
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

} // namespace
} // namespace traxel
