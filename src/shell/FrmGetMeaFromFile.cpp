#include "shell/FrmGetMeaFromFile.h"

#include "common/Prompts.h"
#include "intake/OpenedReport.h"
#include "intake/SaveReport.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"
#include "ui/Hints.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QVBoxLayout>

namespace traxel {

namespace {

// The width a line edit has for its text: inside its frame and its text margins.
int innerWidth(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    contents = contents.marginsRemoved(edit.textMargins());
    constexpr int horizontalMargin = 2; // what a line edit keeps free on either side
    return contents.width() - 2 * horizontalMargin;
}

} // namespace

TfrmGetMeaFromFile::TfrmGetMeaFromFile(TDataModule1& dataModule, Prompts& prompts,
                                       HintRouter& hints, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dataModule_(dataModule), prompts_(prompts), hints_(hints) {
    setObjectName(QStringLiteral("frmGetMeaFromFile"));
    setWindowTitle(QStringLiteral(" Файл обработан. Что дальше?"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral(" TrunkGroup Report "), this);
    auto* fileLabel = new QLabel(QStringLiteral("Файл:"), GroupBox1);
    edtFileName = new QLineEdit(GroupBox1);
    edtFileName->setReadOnly(true);
    edtFileName->setFocusPolicy(Qt::ClickFocus); // not reached by Tab
    QPalette buttonFace = edtFileName->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    edtFileName->setPalette(buttonFace);
    edtFileName->setMinimumWidth(300);
    edtFileName->installEventFilter(this);
    fileLabel->setBuddy(edtFileName);

    btnGraphics = new QPushButton(QStringLiteral("Графики..."), GroupBox1);
    setHint(btnGraphics, QStringLiteral("Просмотр обработанных данных в графическом виде"));
    btnGraphics->setDefault(true);
    btnGraphics->setEnabled(false);
    btnSaveToDB = new QPushButton(QStringLiteral("База данных..."), GroupBox1);
    setHint(btnSaveToDB, QStringLiteral("Сохранить обработанные данные в базе данных"));
    btnHelp = new QPushButton(QStringLiteral("Справка"), GroupBox1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), GroupBox1);
    // The other buttons stay auto-default: Enter presses the focused one, as the user
    // expects of a dialog, while "Графики..." is the default when no button has focus.

    connect(btnGraphics, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmGetMeaFromFile::btnGraphicsClick));
    connect(btnSaveToDB, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmGetMeaFromFile::btnSaveToDBClick));
    connect(btnHelp, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmGetMeaFromFile::btnHelpClick));
    connect(btnClose, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmGetMeaFromFile::Button1Click));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(edtFileName, 1);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* button : {btnGraphics, btnSaveToDB, btnHelp, btnClose})
        buttonRow->addWidget(button);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(fileRow);
    for (const char16_t* line : {u"был успешно обработан, теперь можно либо поместить",
                                 u"полченную информацию в базу данных, либо посмотреть",
                                 u"данные из файла в графическом виде."})
        group->addWidget(new QLabel(QString::fromUtf16(line), GroupBox1));
    group->addSpacing(6);
    group->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(btnGraphics, btnSaveToDB);
    setTabOrder(btnSaveToDB, btnHelp);
    setTabOrder(btnHelp, btnClose);
    installHelpKey(this, prompts_, helpTopic::getMeaFromFile);
    installEnterKey(*this);
    FormCreate();
}

void TfrmGetMeaFromFile::setShowGraphsFromMemory(ShowGraphs showGraphs) {
    showGraphs_ = std::move(showGraphs);
    btnGraphics->setEnabled(static_cast<bool>(showGraphs_));
}

void TfrmGetMeaFromFile::showReport(OpenedReport& report, M_My_Palette& SeriesColourIndex) {
    struct Offered {
        TfrmGetMeaFromFile& dialog;
        Offered(TfrmGetMeaFromFile& d, OpenedReport& r, M_My_Palette& p) : dialog(d) {
            dialog.report_ = &r;
            dialog.seriesColourIndex_ = &p;
        }
        ~Offered() {
            dialog.report_ = nullptr;
            dialog.seriesColourIndex_ = nullptr;
        }
        Offered(const Offered&) = delete;
        Offered& operator=(const Offered&) = delete;
    } const offered(*this, report, SeriesColourIndex);
    // A long path shows its end, the file's name; the tooltip gives the whole of it.
    edtFileName->setText(report.fileName());
    edtFileName->setCursorPosition(static_cast<int>(report.fileName().size()));
    btnGraphics->setEnabled(static_cast<bool>(showGraphs_));
    if (btnGraphics->isEnabled())
        btnGraphics->setFocus();
    else
        btnSaveToDB->setFocus();
    exec();
}

void TfrmGetMeaFromFile::FormCreate() {
    firstActivation_ = true;
}

bool TfrmGetMeaFromFile::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmGetMeaFromFile::FormActivate() {
    // An activation that arrives after the dialog closed must not take the hints away.
    if (!firstActivation_ || !isVisible())
        return;
    firstActivation_ = false;
    hints_.takePrecedence(this,
                          [this](const QString& hint) { FrmGetMeaFromFileAppEventsHint(hint); });
}

void TfrmGetMeaFromFile::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmGetMeaFromFile::FormClose() {
    firstActivation_ = true;
    hints_.giveBack(this);
}

// The main window's status bar keeps its text while this dialog is active.
void TfrmGetMeaFromFile::FrmGetMeaFromFileAppEventsHint(const QString&) {}

QString TfrmGetMeaFromFile::edtFileNameToolTip() const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(edtFileName->text()) > innerWidth(*edtFileName))
        return edtFileName->text();
    return QString();
}

bool TfrmGetMeaFromFile::FrmGetMeaFromFileAppEventsShowHint(QWidget* widget,
                                                            const QPoint& globalPos) {
    if (widget != edtFileName)
        return false;
    const QString tip = edtFileNameToolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, tip, widget);
    return true;
}

bool TfrmGetMeaFromFile::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ToolTip && watched == edtFileName) {
        const auto* help = static_cast<QHelpEvent*>(e);
        if (FrmGetMeaFromFileAppEventsShowHint(edtFileName, help->globalPos()))
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmGetMeaFromFile::btnGraphicsClick() {
    if (showGraphs_ && report_)
        showGraphs_(*report_, *seriesColourIndex_);
}

void TfrmGetMeaFromFile::btnSaveToDBClick() {
    if (!report_ || !progress_)
        return;
    SaveReportAndTell(dataModule_, report_->ORJList, report_->TkgMnemList, report_->fileName(),
                      *progress_, prompts_);
}

void TfrmGetMeaFromFile::btnHelpClick() {
    prompts_.showHelp(helpTopic::getMeaFromFile);
}

void TfrmGetMeaFromFile::Button1Click() {
    reject();
}

} // namespace traxel
