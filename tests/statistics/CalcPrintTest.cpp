#include "CellChecks.h"
#include "CounterDatabase.h"
#include "statistics/Exports.h"
#include "statistics/WorkbookWriter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace traxel {
namespace {

// Each kind of workbook as LibreOffice Calc prints it (converted headless to PDF, read with
// poppler's tools) and as openpyxl reads its page setup and row heights. scripts/setup
// installs all three: a missing one fails the test.

struct Run {
    QByteArray output;
    std::string failure; // empty when the program ran and exited with 0
};

Run tryRun(const QString& program, const QStringList& arguments, int seconds) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {{}, program.toStdString() + " is not installed: run scripts/setup"};
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        return {{}, program.toStdString() + " did not finish in " + std::to_string(seconds) + " s"};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{},
                program.toStdString() + " failed: " + process.readAllStandardError().toStdString()};
    return {process.readAllStandardOutput(), {}};
}

// The output of `program`, or a failure naming what went wrong.
QByteArray run(const QString& program, const QStringList& arguments, int seconds = 120) {
    Run result = tryRun(program, arguments, seconds);
    if (!result.failure.empty())
        ADD_FAILURE() << result.failure;
    return std::move(result.output);
}

// Calc with a profile of its own, so that tests can convert side by side. A headless Calc
// now and then aborts while it sets up a new profile ("Unspecified Application Error", signal
// 6) before it has read the workbook at all: that start is tried again on a fresh profile,
// and only a conversion that fails every time fails the test.
QString convertToPdf(const QString& xlsx, const QTemporaryDir& dir) {
    QString pdf = xlsx;
    pdf.replace(QRegularExpression(QStringLiteral("\\.xlsx$")), QStringLiteral(".pdf"));
    constexpr int attempts = 3;
    std::string failures;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString profile = dir.filePath(QStringLiteral("profile-%1").arg(attempt));
        const Run result = tryRun(
            QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
             QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
             dir.path(), xlsx},
            120);
        if (result.failure.empty() && QFileInfo::exists(pdf))
            return pdf;
        failures += "attempt " + std::to_string(attempt) + ": " +
                    (result.failure.empty() ? "exited with 0 and wrote no PDF" : result.failure) +
                    "\n";
    }
    ADD_FAILURE() << "Calc converted no PDF in " << attempts << " attempts\n" << failures;
    return pdf;
}

struct PdfPage {
    double width = 0;
    double height = 0;
};

std::vector<PdfPage> pdfPages(const QString& pdf) {
    const QString info = QString::fromUtf8(
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("9999"), pdf}));
    std::vector<PdfPage> pages;
    static const QRegularExpression size(
        QStringLiteral("^Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"),
        QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return pages;
}

QString pdfPageText(const QString& pdf, int page) {
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                  QString::number(page), pdf, QStringLiteral("-")}));
}

// Debian's own python3 sees the python3-openpyxl package.
const char* const pageSetupScript = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    ps = ws.page_setup
    sheets.append({
        "paper": int(ps.paperSize or 0), "orientation": ps.orientation or "",
        "fitToPage": bool(ws.sheet_properties.pageSetUpPr and
                          ws.sheet_properties.pageSetUpPr.fitToPage),
        "fitToWidth": int(ps.fitToWidth if ps.fitToWidth is not None else 1),
        "fitToHeight": int(ps.fitToHeight if ps.fitToHeight is not None else 1),
        "titles": (ws.print_title_rows or "").replace("$", ""),
        "freeze": ws.freeze_panes or "",
        "nameWidth": ws.column_dimensions["B"].width or 0,
        "heights": {str(r): d.height for r, d in ws.row_dimensions.items()
                    if d.height is not None}})
print(json.dumps(sheets))
)";

QJsonArray readPageSetup(const QString& xlsx) {
    return QJsonDocument::fromJson(
               run(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QString::fromUtf8(pageSetupScript), xlsx}))
        .array();
}

struct PrintCase {
    const char* name;
    ExportKind kind;
    std::vector<int> trunkGroups;
    std::vector<int> parameters; // empty: all
    int pages;                   // exactly; negative: at least that many
    const char* titles;          // heading rows repeated on every page
    const char* freeze;          // first cell of the scrolling panes
    std::vector<int> wrappedRows;
    bool widenedName;        // the name column wider than the 13 or 18 the layout gives it
    const char* lastHeading; // on every page, right of the other headers
};

// Besides the two groups of the bothway entry and one more outgoing group, this many
// outgoing and as many incoming groups: each section of a busy-hour sheet runs over pages.
constexpr int extraGroups = 40;
constexpr int outgoingGroups = 2 + extraGroups;
// The incoming header of a busy-hour sheet with every group: three rows below the last
// outgoing one.
constexpr int incomingHeader = 4 + outgoingGroups + 3;

const std::vector<int> everyGroup = test::firstPositions(3 + 2 * extraGroups);

// Only the parameters that incoming trunk groups have too.
const std::vector<int> incomingParameters = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};

const PrintCase printCases[] = {
    // 96 output periods a day: every sheet runs over several pages
    {"Table", ExportKind::Table, {0}, {}, -4, "6:6", "D7", {6}, false, "Отказов"},
    // the incoming rows stand under the outgoing header's columns, which heads every page
    {"BusyHourEveryDay",
     ExportKind::BusyHourEveryDay,
     everyGroup,
     {},
     -4,
     "4:4",
     "C5",
     {4, incomingHeader},
     true,
     "маршр."},
    {"BusyHourEveryDaySameColumns",
     ExportKind::BusyHourEveryDay,
     everyGroup,
     incomingParameters,
     -4,
     "4:4",
     "C5",
     {4, incomingHeader},
     true,
     "Ответов"},
    {"BusyHourWholePeriod",
     ExportKind::BusyHourWholePeriod,
     everyGroup,
     {},
     -2,
     "4:4",
     "C5",
     {4, incomingHeader},
     true,
     "маршр."},
    {"Bothway", ExportKind::Bothway, {0}, {}, 3, "5:6", "C7", {6}, true, "Кисх+Квх"},
};

// The words of a sheet's heading rows, each once.
QStringList headingWords(const Worksheet& sheet, const QString& titles) {
    const QStringList rows = titles.split(u':');
    QStringList words;
    for (int row = rows.front().toInt(); row <= rows.back().toInt(); ++row)
        for (int column = 1; column <= sheet.lastColumn(); ++column)
            for (const QString& word : sheet.cell(row, column).text.split(u' ', Qt::SkipEmptyParts))
                if (!words.contains(word))
                    words << word;
    return words;
}

void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.name;
}

class CalcPrint : public test::RussianSettingsTest,
                  public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CalcPrint, OnA4LandscapeOnePageWideWithItsHeadings) {
    const PrintCase& c = GetParam();
    // One job of two days: an outgoing trunk group with the longest name a group can have,
    // another outgoing one and an incoming one that pairs with the first as bothway.
    test::CounterDatabase db;
    const int job = db.job(7, test::dec(1));
    std::vector<int> days;
    for (int d = 1; d <= 2; ++d)
        days.push_back(db.period(job, test::dec(d)));
    const QString longName = QStringLiteral("МСК-ВХОДЯЩИЕ-001");
    db.name(101, longName, 30);
    db.name(201, longName, 30);
    db.name(102, QStringLiteral("МСК-ИСХ"), 10);
    const int og = db.object(job, 101, false);
    const int other = db.object(job, 102, false);
    const int inc = db.object(job, 201, true);
    std::vector<std::pair<int, bool>> extras; // ObjIdx, incoming
    for (int g = 0; g < extraGroups; ++g)
        for (const bool incoming : {false, true}) {
            const int id = (incoming ? 400 : 300) + g;
            db.name(id, QStringLiteral("ГР-%1").arg(id), 20);
            extras.emplace_back(db.object(job, id, incoming), incoming);
        }
    for (const int d : days) {
        for (int quarter = 0; quarter < 96; ++quarter)
            db.og(d, og,
                  test::counters(quarter / 4, quarter % 4 * 15, 15, 0.1 * quarter + d, quarter));
        for (int h = 8; h < 12; ++h) {
            db.og(d, other, test::counters(h, 0, 60, 0.25 * h, h + 1));
            db.inc(d, inc, test::counters(h, 0, 60, 12 - h, h + 2));
        }
        for (const auto& [objIdx, incoming] : extras) {
            const CounterRow row = test::counters(9, 0, 60, 1.5 + d, 7);
            if (incoming)
                db.inc(d, objIdx, row);
            else
                db.og(d, objIdx, row);
        }
    }

    ExportRequest request;
    request.measIdx = job;
    request.fromPeriod = 0;
    request.toPeriod = 1;
    request.trunkGroups = c.trunkGroups;
    request.parameters =
        c.parameters.empty() ? test::firstPositions(parameterCount(c.kind)) : c.parameters;
    request.caption = QStringLiteral("Период наибольшей нагрузки");
    const ExportOutcome outcome = exporterOf(c.kind)(db.dm(), request, {});
    ASSERT_TRUE(outcome.complete());
    const Workbook& book = outcome.workbook;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("book.xlsx"));
    writeWorkbookFile(book, xlsx);

    const QString pdf = convertToPdf(xlsx, dir);
    const std::vector<PdfPage> pages = pdfPages(pdf);
    if (c.pages > 0)
        EXPECT_EQ(static_cast<int>(pages.size()), c.pages);
    else
        EXPECT_GE(static_cast<int>(pages.size()), -c.pages);
    // the words of a sheet's headings: on each of its pages, each whole, as Calc breaks a
    // heading between words only
    std::vector<QStringList> sheetWords;
    for (int s = 1; s <= book.sheetCount(); ++s)
        sheetWords.push_back(headingWords(book.sheet(s), QLatin1String(c.titles)));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_NEAR(pages[p].width, 841.9, 1); // A4 landscape: 297 x 210 mm
        EXPECT_NEAR(pages[p].height, 595.3, 1);
        // a header on every page with its first and its last column: one page wide
        const QString text = pdfPageText(pdf, static_cast<int>(p + 1));
        EXPECT_TRUE(text.contains(QStringLiteral("Сконф-но")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.lastHeading)));
        const auto whole = [&text](const QStringList& words) {
            return std::all_of(words.begin(), words.end(),
                               [&text](const QString& word) { return text.contains(word); });
        };
        EXPECT_TRUE(std::any_of(sheetWords.begin(), sheetWords.end(), whole)) << text.toStdString();
    }
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(c.kind == ExportKind::Table ? QStringLiteral("с...")
                                                                         : longName));

    const QJsonArray sheets = readPageSetup(xlsx);
    ASSERT_EQ(sheets.size(), book.sheetCount());
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SCOPED_TRACE(s);
        const Worksheet& sheet = book.sheet(s);
        const QJsonObject read = sheets[s - 1].toObject();
        EXPECT_EQ(read[QStringLiteral("paper")].toInt(), 9); // A4
        EXPECT_EQ(read[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
        EXPECT_TRUE(read[QStringLiteral("fitToPage")].toBool());
        EXPECT_EQ(read[QStringLiteral("fitToWidth")].toInt(), 1);
        EXPECT_EQ(read[QStringLiteral("fitToHeight")].toInt(), 0);
        EXPECT_EQ(read[QStringLiteral("titles")].toString(), QLatin1String(c.titles));
        EXPECT_EQ(read[QStringLiteral("freeze")].toString(), QLatin1String(c.freeze));
        const QJsonObject heights = read[QStringLiteral("heights")].toObject();
        for (const int row : c.wrappedRows) {
            SCOPED_TRACE(row);
            const double height = heights[QString::number(row)].toDouble();
            EXPECT_GE(height, 30); // two lines at least: "Сконф-но СЛ"
            EXPECT_DOUBLE_EQ(height, sheet.rowHeight(row));
        }
        // a row of values keeps the default height
        EXPECT_FALSE(heights.contains(QString::number(c.wrappedRows.front() + 1)));
        if (c.widenedName) {
            EXPECT_GT(read[QStringLiteral("nameWidth")].toDouble(),
                      c.kind == ExportKind::Bothway ? 18.7 : 13.7);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CalcPrint, ::testing::ValuesIn(printCases),
                         [](const ::testing::TestParamInfo<PrintCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace traxel
