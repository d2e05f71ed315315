#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace traxel {

// The spreadsheet's own constants, as the exports name them.
constexpr int xlNone = -4142;   // border weight: no line
constexpr int xlHairline = 1;   // border weight
constexpr int xlThin = 2;       // border weight
constexpr int xlMedium = -4138; // border weight
constexpr int xlThick = 4;      // border weight
constexpr int xlCenter = -4108; // horizontal and vertical alignment
constexpr int xlGeneral = 1;    // horizontal alignment as the value asks
constexpr int xlLeft = -4131;
constexpr int xlRight = -4152;
constexpr int xlTop = -4160;
constexpr int xlBottom = -4107;

// Border lines of a range, as numbered by the spreadsheet.
enum class BorderIndex : int {
    EdgeLeft = 7,
    EdgeTop = 8,
    EdgeBottom = 9,
    EdgeRight = 10,
    InsideVertical = 11,
    InsideHorizontal = 12,
};

enum class BorderLine : std::uint8_t { None, Hairline, Thin, Medium, Thick };
enum class HorizontalAlignment : std::uint8_t { General, Left, Center, Right };
enum class VerticalAlignment : std::uint8_t { Bottom, Center, Top };

constexpr std::uint32_t noFill = 0xFFFFFFFF;

// The look of one cell. Number formats are held by the workbook; 0 is "General".
struct CellStyle {
    bool bold = false;
    bool wrap = false;
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    std::uint16_t fontSize = 0; // points; 0: the workbook's default font size
    std::uint16_t numberFormat = 0;
    std::uint32_t fill = noFill; // solid background 0xRRGGBB
    BorderLine left = BorderLine::None;
    BorderLine top = BorderLine::None;
    BorderLine bottom = BorderLine::None;
    BorderLine right = BorderLine::None;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

struct CellValue {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
};

// What a text typed into a cell becomes, as a spreadsheet reads typed input under
// `locale`: a number (the locale's decimal separator, no group separators), a time of day
// ("9:00", "9:00:00") as a fraction of a day, a date ("02.06.2003") as days since
// 30.12.1899, otherwise the text itself. Never a formula: "=1+1" stays text.
struct TypedInput {
    enum class Kind { Empty, Number, Time, TimeWithSeconds, Date, Text };
    Kind kind = Kind::Empty;
    double number = 0;
};
TypedInput readTypedInput(const QString& text, const QLocale& locale);

// A rectangle given by 1-based rows and columns.
struct CellArea {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

// "B6" -> row 6, column 2; nothing usable (row 0) for anything else.
struct CellRef {
    int row = 0;
    int column = 0;
};
CellRef parseCellRef(const QString& a1);
// Column 1 -> "A", 28 -> "AB".
QString columnLetters(int column);

constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
constexpr int maxSheetNameLength = 31;

class Workbook;
class Worksheet;

// How a sheet is printed and shown. Rows and columns count from 1; 0 means none.
struct PageSetup {
    enum class Paper : std::uint8_t { Default, A4 };
    bool landscape = false;
    Paper paper = Paper::Default;
    bool fitToPageWidth = false; // scaled to one page wide, as many pages down as it takes
    int repeatedFirstRow = 0;    // the rows printed at the top of every page
    int repeatedLastRow = 0;
    int frozenRows = 0; // the rows above and columns left of the panes that scroll
    int frozenColumns = 0;
    std::vector<int> pageBreaksAbove; // rows that begin a printed page
};

// A range of one sheet: a rectangle of cells, whole rows or whole columns. Operations
// reach every cell of the rectangle; on whole rows or columns they also set the look that
// cells made later there start with, as a spreadsheet does. A refused value (a weight or
// width out of range, a range outside the sheet) is ignored.
class Range {
public:
    enum class Kind { Cells, Rows, Columns };

    Range& setBold(bool on = true);
    Range& setFontSize(int points);
    // xlCenter, xlLeft, xlRight, xlGeneral / xlCenter, xlTop, xlBottom.
    Range& setHorizontalAlignment(int xlAlignment);
    Range& setVerticalAlignment(int xlAlignment);
    Range& setWrapText(bool on = true);
    // A solid background 0xRRGGBB, or noFill.
    Range& setFill(std::uint32_t rgb);
    // Characters of the default font, 0 to 255; every column of the range.
    Range& setColumnWidth(double characters);
    // A format code ("h:mm", "0.00"); the codes a Russian spreadsheet shows ("ч:мм",
    // "ДД.ММ.ГГГГ") are taken as the codes they stand for.
    Range& setNumberFormat(const QString& format);
    // One border line: xlThick, xlThin, xlMedium, xlHairline or xlNone. The inside lines
    // are those between the range's cells; an edge is the cells' own side.
    Range& setBorder(BorderIndex index, int xlWeight);
    // Borders 7 to 12 in that order: left, top, bottom, right edge, inside vertical, inside
    // horizontal.
    Range& setBorderWeights(int left, int top, int bottom, int right, int insideVertical,
                            int insideHorizontal);
    // Merges the rectangle: the top left cell keeps its value, the others are emptied.
    Range& merge();

    Kind kind() const { return kind_; }
    const CellArea& area() const { return area_; }

private:
    friend class Worksheet;
    Range(Worksheet& sheet, Kind kind, CellArea area) : sheet_(&sheet), kind_(kind), area_(area) {}
    template <typename Change> Range& restyle(Change change);

    Worksheet* sheet_;
    Kind kind_;
    CellArea area_;
};

// One sheet of a workbook: cells by 1-based row and column.
class Worksheet {
public:
    const QString& name() const { return name_; }
    // Takes the name unless the spreadsheet would refuse it (empty, longer than 31
    // characters, one of []:*?/\, an apostrophe first or last, or the name of another
    // sheet of the workbook, case aside); a refused name is ignored. True when taken.
    bool setName(const QString& name);

    void setLandscape(bool on = true) { page_.landscape = on; }
    bool landscape() const { return page_.landscape; }
    PageSetup& pageSetup() { return page_; }
    const PageSetup& pageSetup() const { return page_; }

    // Points, 0 to 409; a refused height is ignored. A row not set has the default height.
    void setRowHeight(int row, double points);
    // The height set, or a negative value.
    double rowHeight(int row) const;
    const std::map<int, double>& rowHeights() const { return rowHeights_; }
    // Every row holding a wrapped text that a spreadsheet would show on more than one line
    // gets the height of its lines, measured with the workbook font and the widths of the
    // columns (a merge across columns: their sum): the spreadsheet programs do not grow a
    // row for wrapped text when they open a file. Call it when the widths are final.
    void fitWrappedRows();
    // Widens every column whose wrapped texts in rows `firstRow` to `lastRow` hold a word
    // wider than the column (a merge across columns: its last column), so that the
    // spreadsheet breaks those texts between words only. Call it before fitWrappedRows.
    void fitColumnsToWords(int firstRow, int lastRow);
    // Widens `column` to the widest unwrapped text in rows `firstRow` to `lastRow`, never
    // below `minimumWidth` characters.
    void fitColumnToTexts(int column, int firstRow, int lastRow, double minimumWidth);

    // Typed input (readTypedInput under the workbook's locale). A date or time typed into
    // a cell of the "General" format gets a date or time format, as a spreadsheet gives it.
    void setCell(int row, int column, const QString& typedInput);
    void setCell(int row, int column, const char* typedInput) = delete;
    void setNumber(int row, int column, double value);
    // A date value, shown in the format "dd.mm.yyyy" unless the cell has a format.
    void setDate(int row, int column, double days);
    // Text as it is, never read as a number, date or time.
    void setText(int row, int column, const QString& text);

    Range range(const QString& corner1, const QString& corner2);
    Range range(int top, int left, int bottom, int right);
    Range rows(int row) { return rows(row, row); }
    Range rows(int first, int last);
    Range columns(int column) { return columns(column, column); }
    Range columns(int first, int last);

    // Reading back.
    CellValue cell(int row, int column) const;
    const CellStyle& style(int row, int column) const;
    // The index of that look in the workbook's style table.
    std::uint16_t styleIndexAt(int row, int column) const;
    // The format code of a cell; "General" for none.
    QString numberFormat(int row, int column) const;
    // Width in characters; nothing set gives a negative value (the default width).
    double columnWidth(int column) const;
    const std::vector<CellArea>& merges() const { return merges_; }
    // The last row and column holding a cell (value or look), 0 when none.
    int lastRow() const;
    int lastColumn() const;

    // For the writer: every row, in order, with its cells from `first` on.
    // 10 bytes: a number's bits, or a text's offset into texts() and its length in bytes;
    // the index of its look and its kind (CellValue::Kind, or a place no one touched).
    class Cell {
    public:
        static constexpr int kindAbsent = 3;
        static constexpr std::uint16_t maxStyles = 0x4000;

        int kind() const { return words_[4] >> 14; }
        void setKind(int kind) {
            words_[4] = static_cast<std::uint16_t>((words_[4] & 0x3FFF) | (kind << 14));
        }
        std::uint16_t style() const { return words_[4] & 0x3FFF; }
        void setStyle(std::uint16_t style) {
            words_[4] = static_cast<std::uint16_t>((words_[4] & 0xC000) | (style & 0x3FFF));
        }
        std::uint64_t bits() const {
            return std::uint64_t{words_[0]} | (std::uint64_t{words_[1]} << 16) |
                   (std::uint64_t{words_[2]} << 32) | (std::uint64_t{words_[3]} << 48);
        }
        void setBits(std::uint64_t bits) {
            for (int i = 0; i < 4; ++i)
                words_[i] = static_cast<std::uint16_t>(bits >> (16 * i));
        }
        std::uint32_t textOffset() const { return static_cast<std::uint32_t>(bits()); }
        std::uint32_t textLength() const { return static_cast<std::uint32_t>(bits() >> 32); }

    private:
        std::uint16_t words_[5] = {0, 0, 0, 0, 0};
    };
    struct Row {
        std::uint32_t first = 1; // column of cells[0]
        std::vector<Cell> cells;
    };
    struct ColumnInfo {
        double width = -1;
        std::uint16_t style = 0;
        bool styled = false;
    };
    const std::vector<Row>& rowList() const { return rows_; } // index: row - 1
    const std::string& texts() const { return texts_; }       // each text ends with a '\0'
    const std::unordered_map<int, std::uint16_t>& rowStyles() const { return rowStyles_; }
    const std::vector<ColumnInfo>& columnInfo() const { return columns_; } // index: column - 1
    static double numberOf(const Cell& cell);

    // Bytes the cells take in memory, the text store included.
    std::size_t memoryBytes() const;

private:
    friend class Workbook;
    friend class Range;
    Worksheet(Workbook& book, QString name) : book_(&book), name_(std::move(name)) {}

    static bool inSheet(int row, int column);
    Cell* find(int row, int column);
    const Cell* find(int row, int column) const;
    Cell& touch(int row, int column); // the cell, made with the look of its row or column
    std::uint16_t startingStyle(int row, int column) const;
    void storeText(Cell& cell, const QString& text);
    void setStyleIndex(int row, int column, std::uint16_t style);

    // A wrapped text of the sheet: its cell, the last column it spans (a merge's), and
    // whether it heads a merge down several rows.
    struct WrappedText {
        int row = 0;
        int column = 0;
        int right = 0;
        bool downSeveralRows = false;
        const CellStyle* style = nullptr;
        QString text;
    };
    // Every wrapped text of rows `firstRow` to `lastRow`, row by row.
    void forEachWrappedText(int firstRow, int lastRow,
                            const std::function<void(const WrappedText&)>& visit) const;
    // A column's width in points (the default width where none is set).
    double columnWidthPoints(int column) const;

    // The points a cell's text needs: its width in one line, or its height when wrapped.
    double textWidthAt(const Cell& cell, const CellStyle& style) const;

    Workbook* book_;
    QString name_;
    PageSetup page_;
    std::map<int, double> rowHeights_;
    std::vector<Row> rows_;
    std::string texts_;
    std::unordered_map<int, std::uint16_t> rowStyles_;
    std::vector<ColumnInfo> columns_;
    std::vector<CellArea> merges_;
    std::uint32_t widestRow_ = 0;
};

// A workbook held in memory until it is written: sheets in order, one style table shared
// by them. A new workbook has one sheet, "Лист1"; a sheet whose name is not given or is
// refused is named "Лист" and its position when added (the next free number when another
// sheet has that name already).
class Workbook {
public:
    // `locale` reads typed input (the user's own unless a caller says otherwise).
    explicit Workbook(const QLocale& locale = QLocale());
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // 1-based, as the spreadsheet counts sheets.
    Worksheet& sheet(int position);
    const Worksheet& sheet(int position) const;
    // A new sheet behind the last one.
    Worksheet& addSheet();
    // A new sheet directly behind the sheet at `position`.
    Worksheet& addSheetAfter(int position);

    const QLocale& locale() const { return locale_; }

    // Styles are kept once each; cells refer to them by index. Index 0 is the default.
    const CellStyle& styleAt(std::uint16_t index) const { return styles_[index]; }
    std::uint16_t styleIndex(const CellStyle& style);
    int styleCount() const { return static_cast<int>(styles_.size()); }
    const QString& numberFormatAt(std::uint16_t index) const { return numberFormats_[index]; }
    std::uint16_t numberFormatIndex(const QString& code);

    std::size_t memoryBytes() const;

private:
    friend class Worksheet;
    bool nameFree(const QString& name, const Worksheet* except) const;
    // "Лист" + `position`, or the next number that no sheet has.
    QString defaultName(int position) const;

    QLocale locale_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    std::vector<CellStyle> styles_;
    std::vector<QString> numberFormats_;
    struct StyleHash {
        std::size_t operator()(const CellStyle& style) const;
    };
    std::unordered_map<CellStyle, std::uint16_t, StyleHash> styleIndexes_;
};

} // namespace traxel
