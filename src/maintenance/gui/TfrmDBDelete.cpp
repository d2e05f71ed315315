#include "maintenance/gui/TfrmDBDelete.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "common/TextForms.h"
#include "maintenance/Deletion.h"
#include "maintenance/gui/DBGrid.h"
#include "maintenance/gui/DBNavigator.h"
#include "maintenance/gui/TfrmDBExplorer.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace traxel {

namespace {

// Restores the grid, the navigator and the pointer however the deletion ends.
class GridDetached {
public:
    explicit GridDetached(TfrmDBExplorer& explorer) : explorer_(explorer) {
        remembered_ = explorer_.DBGrid1->tableModel().table();
        explorer_.DBGrid1->detach();
        explorer_.DBNavigator1->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~GridDetached() {
        // The refresh that ended the deletion attached the grid again; otherwise it goes
        // back to the table it showed.
        if (explorer_.DBGrid1->tableModel().table() == nullptr && remembered_ != nullptr)
            explorer_.attachGrid(*remembered_);
        explorer_.DBNavigator1->setEnabled(true);
        QApplication::restoreOverrideCursor();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    GridDetached(const GridDetached&) = delete;
    GridDetached& operator=(const GridDetached&) = delete;

private:
    TfrmDBExplorer& explorer_;
    Table* remembered_ = nullptr;
};

// The dialog keeps its size: when the desktop's font is too wide for the items, they take
// a smaller one, so that no item is cut off.
void fitItems(QGroupBox& group, const QVBoxLayout& layout) {
    const QMargins margins = layout.contentsMargins();
    const int room = group.contentsRect().width() - margins.left() - margins.right();
    const QList<QRadioButton*> items = group.findChildren<QRadioButton*>();
    const auto widest = [&items] {
        int width = 0;
        for (const QRadioButton* item : items)
            width = std::max(width, item->sizeHint().width());
        return width;
    };
    QFont font = group.font();
    qreal size = QFontInfo(font).pointSizeF();
    while (widest() > room && size > 6) {
        size -= 0.5;
        font.setPointSizeF(size);
        for (QRadioButton* item : items)
            item->setFont(font);
    }
}

} // namespace

TfrmDBDelete::TfrmDBDelete(TDataModule1& dataModule, TfrmDBExplorer& explorer, Prompts& prompts,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dataModule),
      explorer_(explorer), prompts_(prompts) {
    setObjectName(QStringLiteral("frmDBDelete"));
    setWindowTitle(QStringLiteral("Чистка базы данных"));
    setModal(true);
    // Taller than the design by the line that names the output period.
    setFixedSize(336, 149);

    rgDeleteOptions = new QGroupBox(QStringLiteral("  Что будем удалять? "), this);
    rgDeleteOptions->setGeometry(4, 4, 328, 86);
    rgDeleteOptionsItems = new QButtonGroup(this);
    auto* items = new QVBoxLayout(rgDeleteOptions);
    items->setContentsMargins(6, 2, 4, 2);
    items->setSpacing(2);
    // Each item's id is the level it deletes at.
    const std::pair<DeletionLevel, const char16_t*> choices[] = {
        {DeletionLevel::OutputPeriod, u"Все данные за выделенный период вывода (OUTPERD)"},
        {DeletionLevel::RecordingPeriod, u"Все данные за выделенный период записи (RECPERD)"},
        {DeletionLevel::Job, u"Все данные этого задания на измерение"}};
    for (const auto& [level, caption] : choices) {
        auto* item = new QRadioButton(QString::fromUtf16(caption), rgDeleteOptions);
        rgDeleteOptionsItems->addButton(item, static_cast<int>(level));
        items->addWidget(item);
    }
    fitItems(*rgDeleteOptions, *items);
    setItemIndex(static_cast<int>(DeletionLevel::OutputPeriod));

    lblOutputPeriod = new QLabel(this);
    lblOutputPeriod->setObjectName(QStringLiteral("lblOutputPeriod"));
    lblOutputPeriod->setTextFormat(Qt::PlainText);
    lblOutputPeriod->setGeometry(8, 94, 324, 16);

    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setGeometry(72, 116, 80, 25);
    btnDelete->setDefault(true);
    btnHelp = new QPushButton(QStringLiteral("Справка"), this);
    btnHelp->setGeometry(160, 116, 80, 25);
    btnHelp->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setGeometry(248, 116, 80, 25);
    btnCancel->setAutoDefault(false);

    connect(btnDelete, &QPushButton::clicked, this,
            [this] { runHandler(prompts_, [this] { btnDeleteClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { runHandler(prompts_, [this] { btnHelpClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rgDeleteOptionsItems, &QButtonGroup::idToggled, this, [this] { updateChoices(); });
    installHelpKey(this, prompts_, helpTopic::dbExplorer);
    installEnterKey(*this);
}

int TfrmDBDelete::itemIndex() const {
    return rgDeleteOptionsItems->checkedId();
}

void TfrmDBDelete::setItemIndex(int index) {
    if (QAbstractButton* item = rgDeleteOptionsItems->button(index))
        item->setChecked(true);
}

bool TfrmDBDelete::hasOutputPeriod() const {
    return explorer_.selectedOutputStart().has_value();
}

void TfrmDBDelete::showEvent(QShowEvent* event) {
    updateChoices();
    QDialog::showEvent(event);
}

void TfrmDBDelete::updateChoices() {
    const bool outputPeriod = hasOutputPeriod();
    const StoredRecordingPeriod* period = explorer_.selectedPeriod();
    const auto times = explorer_.selectedOutputPeriod();
    lblOutputPeriod->setText(times && period != nullptr
                                 ? QStringLiteral("Период вывода: ") +
                                       shortDateText(period->recDate) + QStringLiteral(" c ") +
                                       longTimeText(times->first) + QStringLiteral(" по ") +
                                       longTimeText(times->second)
                                 : QStringLiteral("Период вывода не выбран: данных нет"));
    if (QAbstractButton* item =
            rgDeleteOptionsItems->button(static_cast<int>(DeletionLevel::OutputPeriod)))
        item->setEnabled(outputPeriod);
    btnDelete->setEnabled(outputPeriod || chosenLevel() != DeletionLevel::OutputPeriod);
}

QString TfrmDBDelete::confirmationText() const {
    // The explorer shows a job whenever this dialog can be opened.
    const StoredJob job = explorer_.selectedJob() ? *explorer_.selectedJob() : StoredJob{};
    const StoredRecordingPeriod period =
        explorer_.selectedPeriod() ? *explorer_.selectedPeriod() : StoredRecordingPeriod{};
    switch (chosenLevel()) {
    case DeletionLevel::OutputPeriod: {
        Table& table = explorer_.shownTable();
        return outputPeriodDeletionQuestion(period.recDate, table.asDateTime(col::StrOutTime),
                                            table.asDateTime(col::EndOutTime));
    }
    case DeletionLevel::RecordingPeriod:
        return recordingPeriodDeletionQuestion(period.recDate, period.startRecTime,
                                               period.endRecTime);
    case DeletionLevel::Job:
    default:
        return jobDeletionQuestion(static_cast<int>(job.seqNbr), job.date);
    }
}

void TfrmDBDelete::btnDeleteClick() {
    if (progress_ == nullptr ||
        (chosenLevel() == DeletionLevel::OutputPeriod && !hasOutputPeriod()))
        return;
    if (!prompts_.askYesNo(confirmationText(), deletionQuestionCaption(), MessageIcon::Exclamation))
        return;
    const DeletionLevel level = chosenLevel();
    const StoredJob* job = explorer_.selectedJob();
    const StoredRecordingPeriod* period = explorer_.selectedPeriod();
    const DeletionTarget target =
        deletionTarget(job != nullptr ? job->measIdx : 0,
                       period != nullptr ? std::optional<int>(period->recPrdIdx) : std::nullopt,
                       explorer_.selectedOutputStart());
    explorer_.beforeDeletion();
    {
        const GridDetached detached(explorer_);
        DeletionOutcome outcome;
        try {
            outcome = deleteStoredData(dm_, level, target, *progress_);
        } catch (...) {
            // Nothing of the deletion stays: the explorer shows the tables again, from the
            // job it showed, before the error is told.
            reject();
            DeletionOutcome whatIsLeft;
            whatIsLeft.reached = DeletionLevel::Job;
            runHandler(prompts_, [&] {
                explorer_.afterDeletion(whatIsLeft);
                explorer_.lblDeleted->clear(); // nothing was
            });
            throw;
        }
        explorer_.afterDeletion(outcome);
    }
    accept();
}

void TfrmDBDelete::btnHelpClick() {
    prompts_.showHelp(helpTopic::dbExplorer);
}

} // namespace traxel
