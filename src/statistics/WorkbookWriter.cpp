#include "statistics/WorkbookWriter.h"

#include "statistics/Workbook.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <xlsxwriter.h>
#include <zlib.h>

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

// libxlsxwriter (1.1.4, as Debian 12 ships it) writes its zip only to a named file: it
// gets the name of an anonymous file in memory, whose bytes then go out through an
// OutputFile.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("traxel-workbook", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (data_ != MAP_FAILED)
            ::munmap(data_, size_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    QByteArray name() const { return "/proc/self/fd/" + QByteArray::number(fd_); }
    // Maps what was written; false with errno set when that fails.
    bool map() {
        struct stat status {};
        if (::fstat(fd_, &status) != 0)
            return false;
        size_ = static_cast<std::size_t>(status.st_size);
        if (size_ == 0) {
            errno = ENODATA;
            return false;
        }
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
        return data_ != MAP_FAILED;
    }
    const char* data() const { return static_cast<const char*>(data_); }
    std::size_t size() const { return size_; }

private:
    int fd_;
    void* data_ = MAP_FAILED;
    std::size_t size_ = 0;
};

// libxlsxwriter tells its faults on stderr besides its result ("[ERROR] workbook_close():
// ..."); the user is told by our own message, so its lines go nowhere while it works.
// Standard error is the process's own: what another thread writes meanwhile goes too.
class LibraryLinesSilenced {
public:
    LibraryLinesSilenced() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0)
            ::dup2(sink, STDERR_FILENO);
        if (sink >= 0)
            ::close(sink);
    }
    ~LibraryLinesSilenced() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    LibraryLinesSilenced(const LibraryLinesSilenced&) = delete;
    LibraryLinesSilenced& operator=(const LibraryLinesSilenced&) = delete;

private:
    int saved_ = -1;
};

// What a failed workbook_close() means, with the system's error number of that moment.
QString closeFault(lxw_error closed, int errorNumber) {
    switch (closed) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Недостаточно памяти.");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("Временные файлы книги не созданы. ") + fileWriteReason(errorNumber);
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
        if (errorNumber != 0)
            return fileWriteReason(errorNumber);
        break;
    default:
        break;
    }
    return QString::fromUtf8(lxw_strerror(closed));
}

std::uint32_t little(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// The first and the last bytes of one part of the zip, unpacked.
class PartEnds {
public:
    static constexpr std::size_t kept = 256;
    void take(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count && head_.size() < kept; ++i)
            head_.push_back(static_cast<char>(bytes[i]));
        if (count >= kept) {
            tail_.assign(reinterpret_cast<const char*>(bytes + count - kept), kept);
        } else {
            tail_.append(reinterpret_cast<const char*>(bytes), count);
            if (tail_.size() > kept)
                tail_.erase(0, tail_.size() - kept);
        }
    }
    // The part ends with the end tag of its root element.
    bool whole() const {
        std::size_t at = 0;
        while ((at = head_.find('<', at)) != std::string::npos && at + 1 < head_.size() &&
               (head_[at + 1] == '?' || head_[at + 1] == '!'))
            ++at;
        if (at == std::string::npos || at + 1 >= head_.size())
            return false;
        const std::size_t end = head_.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string::npos)
            return false;
        const std::string endTag = "</" + head_.substr(at + 1, end - at - 1) + ">";
        std::size_t last = tail_.find_last_not_of(" \t\r\n");
        return last != std::string::npos && last + 1 >= endTag.size() &&
               tail_.compare(last + 1 - endTag.size(), endTag.size(), endTag) == 0;
    }

private:
    std::string head_;
    std::string tail_;
};

// Unpacks the part at `data` of `method` (0 stored, 8 deflated) into `ends`.
bool unpack(const unsigned char* data, std::size_t size, unsigned method, PartEnds& ends) {
    if (method == 0) {
        ends.take(data, size);
        return true;
    }
    if (method != 8)
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    unsigned char out[1 << 16];
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
        ends.take(out, sizeof out - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// libxlsxwriter 1.1.4 does not check the writes to its temporary files: where they fail
// (a full disk, a limit on file sizes) a part comes out cut off and the book counts as
// written. Every XML part must end with the end tag of its root element. Gives the name
// of the first part that does not, nothing when all are whole.
std::optional<QString> cutOffPart(const char* bytes, std::size_t size) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    constexpr std::size_t endRecord = 22;
    if (size < endRecord)
        return QStringLiteral("[zip]");
    std::size_t end = size - endRecord;
    while (end > 0 && little(data + end, 4) != 0x06054b50)
        --end;
    if (little(data + end, 4) != 0x06054b50)
        return QStringLiteral("[zip]");
    const std::size_t parts = little(data + end + 10, 2);
    std::size_t at = little(data + end + 16, 4);
    for (std::size_t part = 0; part < parts; ++part) {
        if (at + 46 > end || little(data + at, 4) != 0x02014b50)
            return QStringLiteral("[zip]");
        const unsigned method = little(data + at + 10, 2);
        const std::size_t packed = little(data + at + 20, 4);
        const std::size_t nameLength = little(data + at + 28, 2);
        const std::size_t local = little(data + at + 42, 4);
        const QString name = QString::fromUtf8(bytes + at + 46, static_cast<qsizetype>(nameLength));
        at += 46 + nameLength + little(data + at + 30, 2) + little(data + at + 32, 2);
        if (local + 30 > size || little(data + local, 4) != 0x04034b50)
            return name;
        const std::size_t start =
            local + 30 + little(data + local + 26, 2) + little(data + local + 28, 2);
        if (start + packed > size)
            return name;
        if (!name.endsWith(QStringLiteral(".xml")) && !name.endsWith(QStringLiteral(".rels")))
            continue;
        PartEnds ends;
        if (!unpack(data + start, packed, method, ends) || !ends.whole())
            return name;
    }
    return std::nullopt;
}

// The .xlsx bytes of `book` in `memory`; a sentence saying why when they could not be made.
QString makeXlsx(const Workbook& book, const MemoryFile& memory) {
    const LibraryLinesSilenced silenced;
    const QByteArray name = memory.name();
    QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = temporaryFolder.data();
    lxw_workbook* file = workbook_new_opt(name.constData(), &options);
    if (!file)
        return QStringLiteral("Недостаточно памяти.");
    Formats formats(book, file);
    for (int position = 1; position <= book.sheetCount(); ++position) {
        const Worksheet& sheet = book.sheet(position);
        lxw_worksheet* out = workbook_add_worksheet(file, sheet.name().toUtf8().constData());
        if (!out) {
            workbook_close(file);
            return QStringLiteral("Лист \"%1\" не принят.").arg(sheet.name());
        }
        writeSheet(sheet, out, formats);
        writeRepeatedRows(sheet, file);
    }
    errno = 0;
    const lxw_error closed = workbook_close(file);
    return closed == LXW_NO_ERROR ? QString() : closeFault(closed, errno);
}

} // namespace

void writeWorkbookFile(const Workbook& book, const QString& path, ExistingFile existing) {
    try {
        // The target is looked at before the book is made: a folder or a link there is
        // refused at once.
        OutputFile file(path, existing);
        MemoryFile memory;
        if (!memory.valid())
            throw EFileWriteError(path, fileWriteReason(errno));
        const QString fault = makeXlsx(book, memory);
        if (!fault.isEmpty())
            throw EFileWriteError(path, fault);
        if (!memory.map())
            throw EFileWriteError(path, fileWriteReason(errno));
        if (const std::optional<QString> part = cutOffPart(memory.data(), memory.size()))
            throw EFileWriteError(
                path, QStringLiteral("Часть \"%1\" книги оборвана: временные файлы в папке \"%2\" "
                                     "записаны не полностью (нет места на диске или файл "
                                     "больше допустимого).")
                          .arg(*part, QDir::toNativeSeparators(QDir::tempPath())));
        file.write(memory.data(), memory.size());
        file.commit();
    } catch (const EFileWriteError& fault) {
        throw EWorkbookWriteError(fault, QStringLiteral("Не удалось записать книгу в файл \"%1\".")
                                             .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace traxel
