#include "shell/FrmConnection.h"

#include "common/Errors.h"
#include "common/Prompts.h"
#include "shell/UserSettings.h"
#include "ui/EnterKey.h"
#include "ui/ErrorBox.h"
#include "ui/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

namespace traxel {

namespace {

// An empty port field stands for libpq's default; anything else must be a port number.
std::optional<int> portOf(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

TfrmConnection::TfrmConnection(Prompts& prompts, QString defaultFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompts_(prompts), defaultFile_(std::move(defaultFile)) {
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(QStringLiteral("База данных. Подключение"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral(" Где хранятся измерения "), this);
    rbFile = new QRadioButton(QStringLiteral("Локальный файл"), group);
    edtFile = new QLineEdit(group);
    edtFile->setMinimumWidth(300);
    btnBrowse = new QPushButton(QStringLiteral("..."), group);
    btnBrowse->setFixedWidth(btnBrowse->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                             16);
    btnBrowse->setToolTip(QStringLiteral("Выбрать файл базы данных"));
    rbServer = new QRadioButton(QStringLiteral("Сервер PostgreSQL"), group);
    edtHost = new QLineEdit(group);
    edtHost->setPlaceholderText(QStringLiteral("по умолчанию (сокет на этом компьютере)"));
    edtPort = new QLineEdit(group);
    edtPort->setValidator(new QIntValidator(1, 65535, edtPort));
    edtPort->setPlaceholderText(QStringLiteral("5432"));
    edtPort->setMaximumWidth(edtPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                             12);
    edtDatabase = new QLineEdit(group);
    edtUser = new QLineEdit(group);
    edtUser->setPlaceholderText(QStringLiteral("по умолчанию (имя входа в систему)"));
    lblPassword = new QLabel(QStringLiteral("Пароль программа не спрашивает и не хранит: укажите "
                                            "его в файле ~/.pgpass или в переменной окружения "
                                            "PGPASSWORD."),
                             group);
    lblPassword->setWordWrap(true);

    btnOK = new QPushButton(QStringLiteral("ОК"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnHelp = new QPushButton(QStringLiteral("Справка"), this);

    connect(rbFile, &QRadioButton::toggled, this, [this] { enableChosenFields(); });
    connect(btnBrowse, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmConnection::btnBrowseClick));
    connect(btnOK, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmConnection::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            guardedHandler(prompts_, this, &TfrmConnection::btnHelpClick));
    // Once the field is left: typed a character at a time, a URI is whole only at its end.
    for (QLineEdit* field : {edtFile, edtHost})
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { takeServerUri(field, field->text()); });

    auto* fileRow = new QHBoxLayout;
    fileRow->addSpacing(18);
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    auto* serverFields = new QFormLayout;
    serverFields->setContentsMargins(18, 0, 0, 0);
    serverFields->addRow(QStringLiteral("Сервер:"), edtHost);
    serverFields->addRow(QStringLiteral("Порт:"), edtPort);
    serverFields->addRow(QStringLiteral("База данных:"), edtDatabase);
    serverFields->addRow(QStringLiteral("Пользователь:"), edtUser);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbFile);
    groupLayout->addLayout(fileRow);
    groupLayout->addSpacing(6);
    groupLayout->addWidget(rbServer);
    groupLayout->addLayout(serverFields);
    groupLayout->addWidget(lblPassword);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton* button : {btnOK, btnCancel, btnHelp})
        buttonRow->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    installHelpKey(this, prompts_, helpTopic::connection);
    installEnterKey(*this);
    showSetting(DatabaseSetting{});
}

void TfrmConnection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Each showing starts from the kept choice: what a cancelled showing left is forgotten.
void TfrmConnection::FormActivate() {
    showSetting(readDatabaseSetting(userSettings()));
}

void TfrmConnection::showSetting(const DatabaseSetting& setting) {
    const bool server = setting.kind == DatabaseSetting::Kind::Server;
    (server ? rbServer : rbFile)->setChecked(true);
    edtFile->setText(setting.file.isEmpty() ? defaultFile_ : setting.file);
    edtHost->setText(setting.server.host);
    edtPort->setText(setting.server.port > 0 ? QString::number(setting.server.port) : QString());
    edtDatabase->setText(setting.server.database);
    edtUser->setText(setting.server.user);
    enableChosenFields();
}

DatabaseSetting TfrmConnection::setting() const {
    if (rbFile->isChecked())
        return databaseSettingOf(edtFile->text().trimmed());
    const QString host = edtHost->text().trimmed();
    if (isServerLocation(host))
        return databaseSettingOf(host);
    DatabaseSetting chosen;
    chosen.kind = DatabaseSetting::Kind::Server;
    chosen.server.host = host;
    chosen.server.port = portOf(edtPort->text()).value_or(0);
    chosen.server.database = edtDatabase->text().trimmed();
    chosen.server.user = edtUser->text().trimmed();
    return chosen;
}

void TfrmConnection::takeServerUri(QLineEdit* field, const QString& text) {
    if (!isServerLocation(text.trimmed()))
        return;
    DatabaseSetting pasted = databaseSettingOf(text.trimmed());
    // The URI leaves the file field, which names the program's own file again.
    pasted.file = field == edtFile ? QString() : edtFile->text();
    showSetting(pasted);
}

void TfrmConnection::enableChosenFields() {
    const bool file = rbFile->isChecked();
    edtFile->setEnabled(file);
    btnBrowse->setEnabled(file);
    for (QWidget* field : {static_cast<QWidget*>(edtHost), static_cast<QWidget*>(edtPort),
                           static_cast<QWidget*>(edtDatabase), static_cast<QWidget*>(edtUser)})
        field->setEnabled(!file);
}

void TfrmConnection::btnBrowseClick() {
    const QString current = edtFile->text().trimmed().isEmpty() ? defaultFile_ : edtFile->text();
    OpenFileRequest request;
    request.title = QStringLiteral(" Выбор файла базы данных");
    request.initialDir = QFileInfo(current).absolutePath();
    request.fileName = QFileInfo(current).fileName();
    request.filter = QStringLiteral("Базы данных Traxel (*.sqlite)|*.sqlite|All files (*.*)|*.*");
    request.defaultExtension = QStringLiteral("sqlite");
    // A new file is made into an empty database when it is opened.
    request.fileMustExist = false;
    if (const std::optional<QString> chosen = prompts_.openFile(request))
        edtFile->setText(*chosen);
}

void TfrmConnection::btnOKClick() {
    if (rbServer->isChecked() && !isServerLocation(edtHost->text().trimmed()) &&
        !portOf(edtPort->text())) {
        prompts_.message(QStringLiteral("Номер порта должен быть числом от 1 до 65535"),
                         QStringLiteral("Ошибка"), MessageIcon::Warning);
        edtPort->setFocus();
        return;
    }
    const DatabaseSetting chosen = setting();
    // A mistyped name would silently become a new, empty database, kept for later runs.
    const QString location = databaseLocation(chosen, defaultFile_);
    if (!isServerLocation(location) && !QFileInfo(location).exists() &&
        !prompts_.askYesNo(QStringLiteral("Файл %1 не существует. Создать в нём новую пустую "
                                          "базу данных?")
                               .arg(QDir::toNativeSeparators(location)),
                           QStringLiteral("Подтверждение"), MessageIcon::Question)) {
        edtFile->setFocus();
        return;
    }
    if (openDatabase_) {
        try {
            openDatabase_(location);
        } catch (const std::exception& error) {
            prompts_.messageWithDetail(
                errorBoxText(error),
                QStringLiteral("Программа продолжает работать с прежней базой данных."),
                errorBoxCaption(error), MessageIcon::Error);
            return;
        }
    }
    QSettings settings = userSettings();
    writeDatabaseSetting(settings, chosen);
    accept();
}

void TfrmConnection::btnHelpClick() {
    prompts_.showHelp(helpTopic::connection);
}

} // namespace traxel
