#pragma once

#include "common/Errors.h"

#include <QString>

namespace traxel {

class Workbook;

// A workbook file that could not be written (folder missing, disk full, read-only, ...);
// the text names the file.
class EWorkbookWriteError : public AppError {
public:
    using AppError::AppError;
};

enum class ExistingFile { Keep, Replace };

// Writes `book` into the .xlsx file `path`: first into a file of its own beside it, then
// renamed to `path` when complete, so that no half-written workbook is ever left under
// that name. With ExistingFile::Keep a file already there stays and the write fails.
// Every cell is written once, with one format per distinct look. Throws
// EWorkbookWriteError.
void writeWorkbookFile(const Workbook& book, const QString& path,
                       ExistingFile existing = ExistingFile::Replace);

} // namespace traxel
