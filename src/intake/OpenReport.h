#pragma once

#include "common/Prompts.h"
#include "intake/TkgMnemLookup.h"

#include <QString>

namespace traxel {

class Progress;
class TDataModule1;

// The dialog in which the user picks a report file.
OpenFileRequest dlgOpenTkgRepFile();

// Text of the box shown when a report holds no trunk group report record.
QString noTkgReportText();

// Where the open action shows the report it has read.
class WhatNextDialog {
public:
    virtual ~WhatNextDialog() = default;
    // Shows the full name of the report file and returns when the user closes the dialog.
    virtual void showReport(const QString& fileName) = 0;
};

struct OpenReportServices {
    Prompts& prompts;
    Progress& gauge;
    TDataModule1& dataModule;
    TkgMnemFileState& tkgMnemFile;
    QString startDir;
    WhatNextDialog& whatNext;
};

// The open action: the user picks a report file; it is read into a new model, the trunk
// group names are looked up, and the what-next dialog offers the model while the model
// lives. Whichever way the action ends, the file and the progress window are closed and
// the model is released. Errors other than the ones it reports itself propagate.
void OpenReportFile(const OpenReportServices& services);

} // namespace traxel
