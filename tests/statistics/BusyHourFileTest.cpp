#include "CellChecks.h"
#include "CounterDatabase.h"
#include "statistics/BothwayExport.h"
#include "statistics/BusyHourExport.h"
#include "statistics/Exports.h"
#include "statistics/WorkbookWriter.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

namespace traxel {
namespace {

// Values, frames and merges of every sheet of a written file, as openpyxl (Debian's own
// python3 sees the python3-openpyxl package) reads them.
const char* const readScript = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            b = c.border
            v = c.value
            cells[c.coordinate] = [v.date().isoformat() if hasattr(v, "date") else v,
                                   b.left.style, b.top.style, b.bottom.style, b.right.style,
                                   bool(c.font.b)]
    sheets.append({"name": ws.title, "cells": cells,
                   "merges": sorted(str(r) for r in ws.merged_cells.ranges)})
print(json.dumps(sheets))
)";

QJsonArray readFile(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QString::fromUtf8(readScript), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

QJsonValue borderName(BorderLine line) {
    switch (line) {
    case BorderLine::Thick:
        return QStringLiteral("thick");
    case BorderLine::Thin:
        return QStringLiteral("thin");
    default:
        return QJsonValue::Null;
    }
}

// Every cell of the model is in the file with its value (a date cell as its date), its
// frame lines and its weight; the sheets and merges are the model's.
void expectFileIsTheModel(const Workbook& book, const QJsonArray& file) {
    ASSERT_EQ(file.size(), book.sheetCount());
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const Worksheet& sheet = book.sheet(s);
        const QJsonObject read = file[s - 1].toObject();
        EXPECT_EQ(read[QStringLiteral("name")].toString(), sheet.name());
        QStringList merges;
        for (const CellArea& m : sheet.merges())
            merges << columnLetters(m.left) + QString::number(m.top) + QChar(u':') +
                          columnLetters(m.right) + QString::number(m.bottom);
        merges.sort();
        QStringList readMerges;
        for (const QJsonValue& m : read[QStringLiteral("merges")].toArray())
            readMerges << m.toString();
        EXPECT_EQ(readMerges, merges);
        const QJsonObject cells = read[QStringLiteral("cells")].toObject();
        for (int r = 1; r <= sheet.lastRow(); ++r)
            for (int c = 1; c <= sheet.lastColumn(); ++c) {
                const QString ref = columnLetters(c) + QString::number(r);
                const CellValue value = sheet.cell(r, c);
                const CellStyle& style = sheet.style(r, c);
                const QJsonArray got = cells[ref].toArray();
                SCOPED_TRACE(sheet.name().toStdString() + " " + ref.toStdString());
                if (value.kind == CellValue::Kind::Text) {
                    EXPECT_EQ(got[0].toString(), value.text);
                } else if (value.kind == CellValue::Kind::Number) {
                    if (sheet.numberFormat(r, c) == QStringLiteral("dd.mm.yyyy"))
                        EXPECT_EQ(got[0].toString(), QDate(1899, 12, 30)
                                                         .addDays(static_cast<qint64>(value.number))
                                                         .toString(Qt::ISODate));
                    else
                        EXPECT_DOUBLE_EQ(got[0].toDouble(), value.number);
                } else {
                    EXPECT_TRUE(got.isEmpty() || got[0].isNull());
                }
                // a merged area is framed as one cell in the file
                const bool merged = std::any_of(
                    sheet.merges().begin(), sheet.merges().end(), [&](const CellArea& m) {
                        return r >= m.top && r <= m.bottom && c >= m.left && c <= m.right;
                    });
                if (got.isEmpty() || merged)
                    continue;
                EXPECT_EQ(got[1], borderName(style.left));
                EXPECT_EQ(got[2], borderName(style.top));
                EXPECT_EQ(got[3], borderName(style.bottom));
                EXPECT_EQ(got[4], borderName(style.right));
                if (value.kind != CellValue::Kind::Empty) { // empty cells take their row's look
                    EXPECT_EQ(got[5].toBool(), style.bold);
                }
            }
    }
}

// One round trip through a written file for each busy-hour export kind.
using BusyHourFile = test::RussianSettingsTest;

TEST_F(BusyHourFile, EachKindReadsBackAsTheModelSays) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3";
    test::CounterDatabase db;
    const int job = db.job(7, test::dec(1));
    std::vector<int> days;
    for (int d = 1; d <= 2; ++d)
        days.push_back(db.period(job, test::dec(d)));
    db.name(101, QStringLiteral("MSK-BW"), 30);
    db.name(201, QStringLiteral("MSK-BW"), 30);
    db.name(102, QStringLiteral("МСК-ИСХ"), 10);
    const int og = db.object(job, 101, false);
    const int other = db.object(job, 102, false);
    const int inc = db.object(job, 201, true);
    for (const int d : days)
        for (int h = 8; h < 12; ++h) {
            CounterRow row = test::counters(h, 0, 60, 0.5 * h + d, h);
            row.CALLATT = 3;
            row.SEIZ = 2;
            db.og(d, og, row);
            db.og(d, other, test::counters(h, 0, 60, 0.25 * h, h + 1));
            if (h < 11)
                db.inc(d, inc, test::counters(h, 0, 60, 12 - h, h + 2));
        }
    ExportRequest request;
    request.measIdx = job;
    request.fromPeriod = 0;
    request.toPeriod = 1;
    request.trunkGroups = {0, 1, 2};
    request.caption = QStringLiteral("Период наибольшей нагрузки");
    QTemporaryDir dir;
    for (const ExportKind kind :
         {ExportKind::BusyHourEveryDay, ExportKind::BusyHourWholePeriod, ExportKind::Bothway}) {
        SCOPED_TRACE(static_cast<int>(kind));
        request.parameters = test::firstPositions(parameterCount(kind));
        if (kind == ExportKind::Bothway)
            request.trunkGroups = {0, 1};
        const ExportOutcome outcome = exporterOf(kind)(db.dm(), request, {});
        ASSERT_TRUE(outcome.complete());
        const QString path =
            dir.filePath(QStringLiteral("book%1.xlsx").arg(static_cast<int>(kind)));
        writeWorkbookFile(outcome.workbook, path);
        expectFileIsTheModel(outcome.workbook, readFile(path));
    }
}

} // namespace
} // namespace traxel
