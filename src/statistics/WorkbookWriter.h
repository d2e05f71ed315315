#pragma once

#include "common/OutputFile.h"

#include <QString>

namespace traxel {

class Workbook;

// A workbook file that could not be written (folder missing, disk full, read-only, a
// target that is no regular file, ...); the text names the file and the reason.
class EWorkbookWriteError : public EFileWriteError {
public:
    using EFileWriteError::EFileWriteError;
};

// Writes `book` into the .xlsx file `path`: the workbook is made in memory, then written
// through an OutputFile, so that no half-written workbook is ever left under that name
// and nothing else is touched. With ExistingFile::Keep a file already there stays and
// the write fails (targetExists()). Every cell is written once, with one format per
// distinct look. Throws EWorkbookWriteError.
void writeWorkbookFile(const Workbook& book, const QString& path,
                       ExistingFile existing = ExistingFile::Replace);

} // namespace traxel
