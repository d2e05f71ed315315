#include "statistics/WorkbookWriter.h"

#include "statistics/Workbook.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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

void writeSheet(const Worksheet& sheet, lxw_worksheet* out, Formats& formats) {
    if (sheet.landscape())
        worksheet_set_landscape(out);
    const std::vector<Worksheet::ColumnInfo>& columns = sheet.columnInfo();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Worksheet::ColumnInfo& info = columns[i];
        if (info.width < 0 && !info.styled)
            continue;
        const auto column = static_cast<lxw_col_t>(i);
        worksheet_set_column(out, column, column, info.width < 0 ? LXW_DEF_COL_WIDTH : info.width,
                             info.styled ? formats.of(info.style) : nullptr);
    }
    for (const auto& [row, style] : sheet.rowStyles())
        worksheet_set_row(out, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT,
                          formats.of(style));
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

// The .xlsx bytes of `book` in `memory`; a sentence saying why when they could not be made.
QString makeXlsx(const Workbook& book, const MemoryFile& memory) {
    const LibraryLinesSilenced silenced;
    const QByteArray name = memory.name();
    lxw_workbook_options options{};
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
        file.write(memory.data(), memory.size());
        file.commit();
    } catch (const EFileWriteError& fault) {
        throw EWorkbookWriteError(fault, QStringLiteral("Не удалось записать книгу в файл \"%1\".")
                                             .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace traxel
