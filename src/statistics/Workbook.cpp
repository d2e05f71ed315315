#include "statistics/Workbook.h"

#include "common/DateTime.h"
#include "statistics/WorkbookFont.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace traxel {

namespace {

constexpr int absentKind = Worksheet::Cell::kindAbsent;
constexpr std::size_t largestTouchedArea = std::size_t{1} << 22;

std::optional<BorderLine> borderLine(int xlWeight) {
    switch (xlWeight) {
    case xlNone:
        return BorderLine::None;
    case xlHairline:
        return BorderLine::Hairline;
    case xlThin:
        return BorderLine::Thin;
    case xlMedium:
        return BorderLine::Medium;
    case xlThick:
        return BorderLine::Thick;
    default:
        return std::nullopt;
    }
}

// A Russian spreadsheet shows format codes with letters of its own: "ч:мм" is "h:mm",
// "ДД.ММ.ГГГГ" is "dd.mm.yyyy". Quoted text and escaped characters stay as they are.
QString formatCode(const QString& format) {
    if (format.compare(QStringLiteral("Основной"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("General");
    QString code;
    code.reserve(format.size());
    bool quoted = false;
    bool escaped = false;
    for (const QChar c : format) {
        if (escaped || quoted) {
            code += c;
            if (escaped)
                escaped = false;
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'\\')
            escaped = true;
        switch (c.toLower().unicode()) {
        case u'ч':
            code += u'h';
            break;
        case u'м':
            code += u'm';
            break;
        case u'с':
            code += u's';
            break;
        case u'д':
            code += u'd';
            break;
        case u'г':
            code += u'y';
            break;
        default:
            code += c;
        }
    }
    return code;
}

bool validSheetName(const QString& name) {
    if (name.isEmpty() || name.size() > maxSheetNameLength)
        return false;
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (const QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Typed input

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The forms the exports type most, read without the locale's general parser: a plain
// decimal number with the locale's separator, "H:MM" and "H:MM:SS". Nothing for any other
// text, which the general reading then takes.
std::optional<TypedInput> readPlainInput(QStringView text, QChar decimalPoint) {
    char digits[64];
    std::size_t used = 0;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        digits[used++] = static_cast<char>(text[i++].unicode());
    const qsizetype firstDigit = i;
    while (i < text.size() && isDigit(text[i]) && used < sizeof digits - 1)
        digits[used++] = static_cast<char>(text[i++].unicode());
    const qsizetype wholeDigits = i - firstDigit;
    if (i < text.size() && text[i] == u':' && wholeDigits >= 1 && wholeDigits <= 2 &&
        firstDigit == 0)
        return std::nullopt; // a time: the general reading checks its parts
    bool fraction = false;
    if (i < text.size() && text[i] == decimalPoint) {
        digits[used++] = '.';
        ++i;
        while (i < text.size() && isDigit(text[i]) && used < sizeof digits - 1) {
            digits[used++] = static_cast<char>(text[i++].unicode());
            fraction = true;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && !fraction))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits + (digits[0] == '+' ? 1 : 0), digits + used, value);
    if (error != std::errc() || end != digits + used)
        return std::nullopt;
    return TypedInput{TypedInput::Kind::Number, value};
}

} // namespace

TypedInput readTypedInput(const QString& text, const QLocale& locale) {
    if (text.isEmpty())
        return {};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'='))
        return {TypedInput::Kind::Text, 0};
    if (const auto plain = readPlainInput(trimmed, locale.decimalPoint().front()))
        return *plain;

    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool isNumber = false;
    const double number = strict.toDouble(trimmed, &isNumber);
    if (isNumber && std::isfinite(number))
        return {TypedInput::Kind::Number, number};

    if (const auto time = parseTimeOfDay(trimmed)) {
        const bool withSeconds = trimmed.count(u':') == 2;
        return {withSeconds ? TypedInput::Kind::TimeWithSeconds : TypedInput::Kind::Time, *time};
    }

    static const QRegularExpression date(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    if (const QRegularExpressionMatch m = date.match(trimmed); m.hasMatch()) {
        const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (day.isValid() && day.year() >= 1900)
            return {TypedInput::Kind::Date, static_cast<double>(QDate(1899, 12, 30).daysTo(day))};
    }
    return {TypedInput::Kind::Text, 0};
}

CellRef parseCellRef(const QString& a1) {
    int i = 0;
    long long column = 0;
    while (i < a1.size() && a1[i].isLetter() && a1[i].unicode() < 128) {
        column = column * 26 + (a1[i].toUpper().unicode() - u'A' + 1);
        if (column > maxColumns)
            return {};
        ++i;
    }
    if (i == 0 || i == a1.size())
        return {};
    long long row = 0;
    for (; i < a1.size(); ++i) {
        if (!a1[i].isDigit() || a1[i].unicode() >= 128)
            return {};
        row = row * 10 + (a1[i].unicode() - u'0');
        if (row > maxRows)
            return {};
    }
    if (row < 1)
        return {};
    return {static_cast<int>(row), static_cast<int>(column)};
}

QString columnLetters(int column) {
    QString letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// ---------------------------------------------------------------------------------------
// Range

template <typename Change> Range& Range::restyle(Change change) {
    Worksheet& sheet = *sheet_;
    Workbook& book = *sheet.book_;
    const auto apply = [&](std::uint16_t index, int row, int column) {
        CellStyle style = book.styleAt(index);
        change(style, row, column);
        return book.styleIndex(style);
    };
    const CellArea& a = area_;
    switch (kind_) {
    case Kind::Cells: {
        const std::size_t cells = std::size_t(a.bottom - a.top + 1) * (a.right - a.left + 1);
        for (int row = a.top; row <= a.bottom; ++row)
            for (int column = a.left; column <= a.right; ++column) {
                Worksheet::Cell* cell = cells <= largestTouchedArea ? &sheet.touch(row, column)
                                                                    : sheet.find(row, column);
                if (cell)
                    cell->setStyle(apply(cell->style(), row, column));
            }
        break;
    }
    case Kind::Rows:
        for (int row = a.top; row <= a.bottom; ++row) {
            const auto known = sheet.rowStyles_.find(row);
            sheet.rowStyles_[row] =
                apply(known == sheet.rowStyles_.end() ? 0 : known->second, row, 0);
            if (row <= static_cast<int>(sheet.rows_.size())) {
                Worksheet::Row& line = sheet.rows_[row - 1];
                for (std::size_t i = 0; i < line.cells.size(); ++i)
                    if (line.cells[i].kind() != absentKind)
                        line.cells[i].setStyle(
                            apply(line.cells[i].style(), row, static_cast<int>(line.first + i)));
            }
        }
        break;
    case Kind::Columns:
        if (static_cast<int>(sheet.columns_.size()) < a.right)
            sheet.columns_.resize(a.right);
        for (int column = a.left; column <= a.right; ++column) {
            Worksheet::ColumnInfo& info = sheet.columns_[column - 1];
            info.style = apply(info.styled ? info.style : 0, 0, column);
            info.styled = true;
            for (int row = 1; row <= static_cast<int>(sheet.rows_.size()); ++row)
                if (Worksheet::Cell* cell = sheet.find(row, column))
                    cell->setStyle(apply(cell->style(), row, column));
        }
        break;
    }
    return *this;
}

Range& Range::setBold(bool on) {
    return restyle([on](CellStyle& s, int, int) { s.bold = on; });
}

Range& Range::setFontSize(int points) {
    if (points < 1 || points > 409)
        return *this;
    return restyle(
        [points](CellStyle& s, int, int) { s.fontSize = static_cast<std::uint16_t>(points); });
}

Range& Range::setHorizontalAlignment(int xlAlignment) {
    HorizontalAlignment value;
    switch (xlAlignment) {
    case xlGeneral:
        value = HorizontalAlignment::General;
        break;
    case xlLeft:
        value = HorizontalAlignment::Left;
        break;
    case xlCenter:
        value = HorizontalAlignment::Center;
        break;
    case xlRight:
        value = HorizontalAlignment::Right;
        break;
    default:
        return *this;
    }
    return restyle([value](CellStyle& s, int, int) { s.horizontal = value; });
}

Range& Range::setVerticalAlignment(int xlAlignment) {
    VerticalAlignment value;
    switch (xlAlignment) {
    case xlBottom:
        value = VerticalAlignment::Bottom;
        break;
    case xlCenter:
        value = VerticalAlignment::Center;
        break;
    case xlTop:
        value = VerticalAlignment::Top;
        break;
    default:
        return *this;
    }
    return restyle([value](CellStyle& s, int, int) { s.vertical = value; });
}

Range& Range::setWrapText(bool on) {
    return restyle([on](CellStyle& s, int, int) { s.wrap = on; });
}

Range& Range::setFill(std::uint32_t rgb) {
    return restyle([rgb](CellStyle& s, int, int) { s.fill = rgb; });
}

Range& Range::setColumnWidth(double characters) {
    if (!(characters >= 0 && characters <= 255) || kind_ == Kind::Rows)
        return *this;
    std::vector<Worksheet::ColumnInfo>& columns = sheet_->columns_;
    if (static_cast<int>(columns.size()) < area_.right)
        columns.resize(area_.right);
    for (int column = area_.left; column <= area_.right; ++column)
        columns[column - 1].width = characters;
    return *this;
}

Range& Range::setNumberFormat(const QString& format) {
    const std::uint16_t index = sheet_->book_->numberFormatIndex(formatCode(format));
    return restyle([index](CellStyle& s, int, int) { s.numberFormat = index; });
}

Range& Range::setBorder(BorderIndex index, int xlWeight) {
    const std::optional<BorderLine> line = borderLine(xlWeight);
    if (!line)
        return *this;
    const BorderLine w = *line;
    const CellArea a = area_;
    // Whole rows or columns have no cells on their far edges; their lines reach the cells
    // in use.
    switch (index) {
    case BorderIndex::EdgeLeft:
        return restyle([w, a](CellStyle& s, int, int column) {
            if (column == a.left)
                s.left = w;
        });
    case BorderIndex::EdgeTop:
        return restyle([w, a](CellStyle& s, int row, int) {
            if (row == a.top)
                s.top = w;
        });
    case BorderIndex::EdgeBottom:
        return restyle([w, a](CellStyle& s, int row, int) {
            if (row == a.bottom)
                s.bottom = w;
        });
    case BorderIndex::EdgeRight:
        return restyle([w, a](CellStyle& s, int, int column) {
            if (column == a.right)
                s.right = w;
        });
    case BorderIndex::InsideVertical:
        if (a.left == a.right)
            return *this;
        return restyle([w, a](CellStyle& s, int, int column) {
            if (column > a.left)
                s.left = w;
            if (column < a.right)
                s.right = w;
        });
    case BorderIndex::InsideHorizontal:
        if (a.top == a.bottom)
            return *this;
        return restyle([w, a](CellStyle& s, int row, int) {
            if (row > a.top)
                s.top = w;
            if (row < a.bottom)
                s.bottom = w;
        });
    }
    return *this;
}

Range& Range::setBorderWeights(int left, int top, int bottom, int right, int insideVertical,
                               int insideHorizontal) {
    setBorder(BorderIndex::EdgeLeft, left);
    setBorder(BorderIndex::EdgeTop, top);
    setBorder(BorderIndex::EdgeBottom, bottom);
    setBorder(BorderIndex::EdgeRight, right);
    setBorder(BorderIndex::InsideVertical, insideVertical);
    return setBorder(BorderIndex::InsideHorizontal, insideHorizontal);
}

Range& Range::merge() {
    if (kind_ != Kind::Cells || (area_.top == area_.bottom && area_.left == area_.right))
        return *this;
    std::vector<CellArea>& merges = sheet_->merges_;
    const CellArea& a = area_;
    // A merge over an earlier one replaces it, as the spreadsheet unmerges first.
    std::erase_if(merges, [&a](const CellArea& m) {
        return m.left <= a.right && a.left <= m.right && m.top <= a.bottom && a.top <= m.bottom;
    });
    for (int row = a.top; row <= a.bottom; ++row)
        for (int column = a.left; column <= a.right; ++column)
            if (row != a.top || column != a.left)
                if (Worksheet::Cell* cell = sheet_->find(row, column))
                    cell->setKind(static_cast<int>(CellValue::Kind::Empty));
    merges.push_back(a);
    return *this;
}

// ---------------------------------------------------------------------------------------
// Worksheet

bool Worksheet::inSheet(int row, int column) {
    return row >= 1 && row <= maxRows && column >= 1 && column <= maxColumns;
}

Worksheet::Cell* Worksheet::find(int row, int column) {
    return const_cast<Cell*>(std::as_const(*this).find(row, column));
}

const Worksheet::Cell* Worksheet::find(int row, int column) const {
    if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1)
        return nullptr;
    const Row& line = rows_[row - 1];
    const auto at = static_cast<std::size_t>(column) - line.first;
    if (static_cast<std::uint32_t>(column) < line.first || at >= line.cells.size() ||
        line.cells[at].kind() == absentKind)
        return nullptr;
    return &line.cells[at];
}

std::uint16_t Worksheet::startingStyle(int row, int column) const {
    if (const auto known = rowStyles_.find(row); known != rowStyles_.end())
        return known->second;
    if (column <= static_cast<int>(columns_.size()) && columns_[column - 1].styled)
        return columns_[column - 1].style;
    return 0;
}

Worksheet::Cell& Worksheet::touch(int row, int column) {
    if (static_cast<int>(rows_.size()) < row) {
        // Grows by a quarter, not double: the rows are a good part of the model's memory.
        const auto needed = static_cast<std::size_t>(row);
        if (rows_.capacity() < needed)
            rows_.reserve(std::max(needed, rows_.capacity() + rows_.capacity() / 4 + 16));
        rows_.resize(needed);
    }
    Row& line = rows_[row - 1];
    Cell absent;
    absent.setKind(absentKind);
    const auto col = static_cast<std::uint32_t>(column);
    if (line.cells.empty()) {
        line.first = col;
        line.cells.reserve(std::max<std::uint32_t>(widestRow_, 1));
        line.cells.push_back(absent);
    } else if (col < line.first) {
        line.cells.insert(line.cells.begin(), line.first - col, absent);
        line.first = col;
    } else if (col - line.first >= line.cells.size()) {
        line.cells.resize(col - line.first + 1, absent);
    }
    widestRow_ = std::max<std::uint32_t>(widestRow_, static_cast<std::uint32_t>(line.cells.size()));
    Cell& cell = line.cells[col - line.first];
    if (cell.kind() == absentKind) {
        cell.setKind(static_cast<int>(CellValue::Kind::Empty));
        cell.setStyle(startingStyle(row, column));
    }
    return cell;
}

void Worksheet::storeText(Cell& cell, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    cell.setKind(static_cast<int>(CellValue::Kind::Text));
    cell.setBits(texts_.size() | (std::uint64_t{static_cast<std::uint32_t>(bytes.size())} << 32));
    texts_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    texts_.push_back('\0');
}

namespace {
void storeNumber(Worksheet::Cell& cell, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    cell.setBits(bits);
    cell.setKind(static_cast<int>(CellValue::Kind::Number));
}
} // namespace

double Worksheet::numberOf(const Cell& cell) {
    const std::uint64_t bits = cell.bits();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Worksheet::setStyleIndex(int row, int column, std::uint16_t style) {
    touch(row, column).setStyle(style);
}

void Worksheet::setCell(int row, int column, const QString& typedInput) {
    if (!inSheet(row, column))
        return;
    const TypedInput input = readTypedInput(typedInput, book_->locale());
    Cell& cell = touch(row, column);
    const auto giveFormat = [&](const char* code) {
        CellStyle style = book_->styleAt(cell.style());
        if (style.numberFormat != 0)
            return;
        style.numberFormat = book_->numberFormatIndex(QString::fromLatin1(code));
        cell.setStyle(book_->styleIndex(style));
    };
    switch (input.kind) {
    case TypedInput::Kind::Empty:
        cell.setKind(static_cast<int>(CellValue::Kind::Empty));
        break;
    case TypedInput::Kind::Text:
        storeText(cell, typedInput);
        break;
    case TypedInput::Kind::Number:
        storeNumber(cell, input.number);
        break;
    case TypedInput::Kind::Time:
        storeNumber(cell, input.number);
        giveFormat("h:mm");
        break;
    case TypedInput::Kind::TimeWithSeconds:
        storeNumber(cell, input.number);
        giveFormat("h:mm:ss");
        break;
    case TypedInput::Kind::Date:
        storeNumber(cell, input.number);
        giveFormat("dd.mm.yyyy");
        break;
    }
}

void Worksheet::setNumber(int row, int column, double value) {
    if (!inSheet(row, column) || !std::isfinite(value))
        return;
    storeNumber(touch(row, column), value);
}

void Worksheet::setDate(int row, int column, double days) {
    if (!inSheet(row, column) || !std::isfinite(days))
        return;
    Cell& cell = touch(row, column);
    storeNumber(cell, days);
    CellStyle style = book_->styleAt(cell.style());
    if (style.numberFormat == 0) {
        style.numberFormat = book_->numberFormatIndex(QStringLiteral("dd.mm.yyyy"));
        cell.setStyle(book_->styleIndex(style));
    }
}

void Worksheet::setText(int row, int column, const QString& text) {
    if (!inSheet(row, column))
        return;
    Cell& cell = touch(row, column);
    if (text.isEmpty())
        cell.setKind(static_cast<int>(CellValue::Kind::Empty));
    else
        storeText(cell, text);
}

Range Worksheet::range(const QString& corner1, const QString& corner2) {
    const CellRef a = parseCellRef(corner1);
    const CellRef b = parseCellRef(corner2);
    if (a.row == 0 || b.row == 0) // an empty range that every operation passes over
        return Range(*this, Range::Kind::Cells, CellArea{1, 1, 0, 0});
    return range(a.row, a.column, b.row, b.column);
}

Range Worksheet::range(int top, int left, int bottom, int right) {
    if (!inSheet(top, left) || !inSheet(bottom, right))
        return Range(*this, Range::Kind::Cells, CellArea{1, 1, 0, 0});
    return Range(*this, Range::Kind::Cells,
                 CellArea{std::min(top, bottom), std::min(left, right), std::max(top, bottom),
                          std::max(left, right)});
}

Range Worksheet::rows(int first, int last) {
    if (!inSheet(first, 1) || !inSheet(last, 1))
        return Range(*this, Range::Kind::Cells, CellArea{1, 1, 0, 0});
    return Range(*this, Range::Kind::Rows,
                 CellArea{std::min(first, last), 1, std::max(first, last), maxColumns});
}

Range Worksheet::columns(int first, int last) {
    if (!inSheet(1, first) || !inSheet(1, last))
        return Range(*this, Range::Kind::Cells, CellArea{1, 1, 0, 0});
    return Range(*this, Range::Kind::Columns,
                 CellArea{1, std::min(first, last), maxRows, std::max(first, last)});
}

CellValue Worksheet::cell(int row, int column) const {
    const Cell* cell = find(row, column);
    if (!cell)
        return {};
    switch (static_cast<CellValue::Kind>(cell->kind())) {
    case CellValue::Kind::Number:
        return {CellValue::Kind::Number, numberOf(*cell), {}};
    case CellValue::Kind::Text:
        return {CellValue::Kind::Text, 0,
                QString::fromUtf8(texts_.data() + cell->textOffset(),
                                  static_cast<qsizetype>(cell->textLength()))};
    case CellValue::Kind::Empty:
        break;
    }
    return {};
}

const CellStyle& Worksheet::style(int row, int column) const {
    return book_->styleAt(styleIndexAt(row, column));
}

std::uint16_t Worksheet::styleIndexAt(int row, int column) const {
    const Cell* cell = find(row, column);
    return cell ? cell->style() : startingStyle(row, column);
}

QString Worksheet::numberFormat(int row, int column) const {
    const std::uint16_t index = style(row, column).numberFormat;
    return index == 0 ? QStringLiteral("General") : book_->numberFormatAt(index);
}

double Worksheet::columnWidth(int column) const {
    if (column < 1 || column > static_cast<int>(columns_.size()))
        return -1;
    return columns_[column - 1].width;
}

int Worksheet::lastRow() const {
    for (int row = static_cast<int>(rows_.size()); row >= 1; --row)
        for (const Cell& cell : rows_[row - 1].cells)
            if (cell.kind() != absentKind)
                return row;
    return 0;
}

int Worksheet::lastColumn() const {
    int last = 0;
    for (const Row& line : rows_)
        for (std::size_t i = line.cells.size(); i > 0; --i)
            if (line.cells[i - 1].kind() != absentKind) {
                last = std::max(last, static_cast<int>(line.first + i - 1));
                break;
            }
    return last;
}

// ---------------------------------------------------------------------------------------
// Row heights and column widths from the texts

namespace {

constexpr double defaultColumnWidth = 8.43;
constexpr double largestRowHeight = 409;
// The spreadsheet's space between a cell's edge and its text, on each side.
constexpr double cellMarginPoints = 1;
constexpr double pointsPerPixel = 0.75;

// The room a border line takes from a cell's text: the line is centred on the cell's edge.
double borderPoints(BorderLine line) {
    switch (line) {
    case BorderLine::None:
        return 0;
    case BorderLine::Hairline:
        return 0.25;
    case BorderLine::Thin:
        return 0.5;
    case BorderLine::Medium:
        return 1;
    case BorderLine::Thick:
        return 1.5;
    }
    return 1.5;
}

double fontPoints(const CellStyle& style) {
    return style.fontSize != 0 ? style.fontSize : workbookFontPoints;
}

double horizontalRoom(const CellStyle& style) {
    return 2 * cellMarginPoints + borderPoints(style.left) + borderPoints(style.right);
}

} // namespace

void Worksheet::setRowHeight(int row, double points) {
    if (!inSheet(row, 1) || !(points >= 0 && points <= largestRowHeight))
        return;
    rowHeights_[row] = points;
}

double Worksheet::rowHeight(int row) const {
    const auto known = rowHeights_.find(row);
    return known == rowHeights_.end() ? -1 : known->second;
}

double Worksheet::columnWidthPoints(int column) const {
    const double width = columnWidth(column);
    return columnPoints(width < 0 ? defaultColumnWidth : width);
}

void Worksheet::forEachWrappedText(int firstRow, int lastRow,
                                   const std::function<void(const WrappedText&)>& visit) const {
    std::unordered_map<std::uint64_t, const CellArea*> mergeAt; // by the top left cell
    for (const CellArea& merge : merges_)
        mergeAt[(std::uint64_t(merge.top) << 32) | std::uint32_t(merge.left)] = &merge;
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, static_cast<int>(rows_.size()));
         ++row) {
        const Row& line = rows_[static_cast<std::size_t>(row - 1)];
        for (std::size_t i = 0; i < line.cells.size(); ++i) {
            const Cell& cell = line.cells[i];
            if (cell.kind() != static_cast<int>(CellValue::Kind::Text))
                continue;
            const CellStyle& style = book_->styleAt(cell.style());
            if (!style.wrap)
                continue;
            WrappedText wrapped;
            wrapped.row = row;
            wrapped.column = static_cast<int>(line.first + i);
            wrapped.right = wrapped.column;
            if (const auto merge =
                    mergeAt.find((std::uint64_t(row) << 32) | std::uint32_t(wrapped.column));
                merge != mergeAt.end()) {
                wrapped.right = merge->second->right;
                wrapped.downSeveralRows = merge->second->bottom != row;
            }
            wrapped.style = &style;
            wrapped.text = QString::fromUtf8(texts_.data() + cell.textOffset(),
                                             static_cast<qsizetype>(cell.textLength()));
            visit(wrapped);
        }
    }
}

void Worksheet::fitWrappedRows() {
    std::map<int, double> needed; // the points of each row's tallest wrapped text
    forEachWrappedText(1, static_cast<int>(rows_.size()), [&](const WrappedText& wrapped) {
        if (wrapped.downSeveralRows)
            return; // a merge down several rows shares the height out: left alone
        const CellStyle& style = *wrapped.style;
        double width = -horizontalRoom(style);
        for (int c = wrapped.column; c <= wrapped.right; ++c)
            width += columnWidthPoints(c);
        const double points = fontPoints(style);
        const int lines = wrappedLineCount(wrapped.text, width, points, style.bold);
        double& row = needed[wrapped.row];
        row = std::max(row, lines * workbookLinePoints * points / workbookFontPoints);
    });
    for (auto [row, points] : needed) {
        if (points <= workbookLinePoints)
            continue;
        // whole pixels, as the spreadsheet keeps them
        points = std::ceil(points / pointsPerPixel) * pointsPerPixel;
        const double set = rowHeight(row);
        setRowHeight(row, std::min(largestRowHeight, std::max(set, points)));
    }
}

void Worksheet::fitColumnsToWords(int firstRow, int lastRow) {
    forEachWrappedText(firstRow, lastRow, [&](const WrappedText& wrapped) {
        const CellStyle& style = *wrapped.style;
        double widest = 0;
        for (const QStringView paragraph : QStringView(wrapped.text).split(u'\n'))
            for (const QStringView word : paragraph.split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, textWidth(word, fontPoints(style), style.bold));
        double others = 0; // the merged columns left of the last
        for (int c = wrapped.column; c < wrapped.right; ++c)
            others += columnWidthPoints(c);
        const double needed = widest + horizontalRoom(style) - others;
        const int right = wrapped.right;
        if (columnWidthPoints(right) >= needed)
            return;
        if (static_cast<int>(columns_.size()) < right)
            columns_.resize(static_cast<std::size_t>(right));
        columns_[static_cast<std::size_t>(right - 1)].width =
            std::min(255.0, columnCharacters(needed));
    });
}

void Worksheet::fitColumnToTexts(int column, int firstRow, int lastRow, double minimumWidth) {
    if (!inSheet(1, column) || !(minimumWidth >= 0 && minimumWidth <= 255))
        return;
    double widest = 0;
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, static_cast<int>(rows_.size()));
         ++row) {
        const Cell* cell = find(row, column);
        if (!cell || cell->kind() != static_cast<int>(CellValue::Kind::Text))
            continue;
        const CellStyle& style = book_->styleAt(cell->style());
        if (style.wrap)
            continue;
        const QString text = QString::fromUtf8(texts_.data() + cell->textOffset(),
                                               static_cast<qsizetype>(cell->textLength()));
        widest = std::max(widest,
                          textWidth(text, fontPoints(style), style.bold) + horizontalRoom(style));
    }
    const double width = std::min(255.0, std::max(minimumWidth, columnCharacters(widest)));
    if (static_cast<int>(columns_.size()) < column)
        columns_.resize(static_cast<std::size_t>(column));
    columns_[static_cast<std::size_t>(column - 1)].width = width;
}

bool Worksheet::setName(const QString& name) {
    if (!validSheetName(name) || !book_->nameFree(name, this))
        return false;
    name_ = name;
    return true;
}

std::size_t Worksheet::memoryBytes() const {
    std::size_t bytes =
        sizeof(Worksheet) + rows_.capacity() * sizeof(Row) + texts_.capacity() +
        columns_.capacity() * sizeof(ColumnInfo) + merges_.capacity() * sizeof(CellArea) +
        rowHeights_.size() * (sizeof(int) + sizeof(double) + 4 * sizeof(void*)) +
        rowStyles_.size() * (sizeof(int) + sizeof(std::uint16_t) + 2 * sizeof(void*));
    for (const Row& line : rows_)
        bytes += line.cells.capacity() * sizeof(Cell);
    return bytes;
}

// ---------------------------------------------------------------------------------------
// Workbook

std::size_t Workbook::StyleHash::operator()(const CellStyle& s) const {
    std::size_t h = s.fontSize;
    h = h * 31 + s.numberFormat;
    h = h * 31 + (s.bold ? 1 : 0) + (s.wrap ? 2 : 0) + (static_cast<int>(s.horizontal) << 2) +
        (static_cast<int>(s.vertical) << 4);
    h = h * 31 + static_cast<int>(s.left) + (static_cast<int>(s.top) << 3) +
        (static_cast<int>(s.bottom) << 6) + (static_cast<int>(s.right) << 9);
    h = h * 31 + s.fill;
    return h;
}

Workbook::Workbook(const QLocale& locale) : locale_(locale) {
    styles_.push_back(CellStyle{});
    styleIndexes_.emplace(CellStyle{}, 0);
    numberFormats_.push_back(QString());
    addSheet();
}

Workbook::~Workbook() = default;
// The sheets keep a pointer to their workbook, which a move changes.
Workbook::Workbook(Workbook&& other) noexcept
    : locale_(std::move(other.locale_)), sheets_(std::move(other.sheets_)),
      styles_(std::move(other.styles_)), numberFormats_(std::move(other.numberFormats_)),
      styleIndexes_(std::move(other.styleIndexes_)) {
    for (const auto& sheet : sheets_)
        sheet->book_ = this;
}

Workbook& Workbook::operator=(Workbook&& other) noexcept {
    locale_ = std::move(other.locale_);
    sheets_ = std::move(other.sheets_);
    styles_ = std::move(other.styles_);
    numberFormats_ = std::move(other.numberFormats_);
    styleIndexes_ = std::move(other.styleIndexes_);
    for (const auto& sheet : sheets_)
        sheet->book_ = this;
    return *this;
}

Worksheet& Workbook::sheet(int position) {
    return *sheets_.at(static_cast<std::size_t>(position - 1));
}

const Worksheet& Workbook::sheet(int position) const {
    return *sheets_.at(static_cast<std::size_t>(position - 1));
}

Worksheet& Workbook::addSheet() {
    return addSheetAfter(sheetCount());
}

Worksheet& Workbook::addSheetAfter(int position) {
    position = std::clamp(position, 0, sheetCount());
    auto sheet = std::unique_ptr<Worksheet>(new Worksheet(*this, defaultName(position + 1)));
    Worksheet& added = *sheet;
    sheets_.insert(sheets_.begin() + position, std::move(sheet));
    return added;
}

QString Workbook::defaultName(int position) const {
    for (int number = position;; ++number) {
        const QString name = QStringLiteral("Лист") + QString::number(number);
        if (nameFree(name, nullptr))
            return name;
    }
}

bool Workbook::nameFree(const QString& name, const Worksheet* except) const {
    return std::none_of(sheets_.begin(), sheets_.end(), [&](const auto& sheet) {
        return sheet.get() != except && sheet->name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::uint16_t Workbook::styleIndex(const CellStyle& style) {
    if (const auto known = styleIndexes_.find(style); known != styleIndexes_.end())
        return known->second;
    if (styles_.size() >= Worksheet::Cell::maxStyles) // as many looks as cells can name: refused
        return 0;
    const auto index = static_cast<std::uint16_t>(styles_.size());
    styles_.push_back(style);
    styleIndexes_.emplace(style, index);
    return index;
}

std::uint16_t Workbook::numberFormatIndex(const QString& code) {
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return 0;
    const auto known = std::find(numberFormats_.begin(), numberFormats_.end(), code);
    if (known != numberFormats_.end())
        return static_cast<std::uint16_t>(known - numberFormats_.begin());
    if (numberFormats_.size() > 0xFFFF)
        return 0;
    numberFormats_.push_back(code);
    return static_cast<std::uint16_t>(numberFormats_.size() - 1);
}

std::size_t Workbook::memoryBytes() const {
    std::size_t bytes = sizeof(Workbook) + styles_.capacity() * sizeof(CellStyle) +
                        styleIndexes_.size() * (sizeof(CellStyle) + 4 * sizeof(void*));
    for (const auto& sheet : sheets_)
        bytes += sheet->memoryBytes();
    return bytes;
}

} // namespace traxel
