#pragma once

#include "shell/DatabaseSetting.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace traxel {

class Prompts;

// Which database the program works on: a local file or a PostgreSQL server. OK opens the
// chosen one and keeps the choice for the next runs; when it cannot be opened the user is
// told, the database in use stays and the dialog stays open. Cancel changes nothing.
class TfrmConnection : public QDialog {
    Q_OBJECT
public:
    // Makes the program work on the database at a location; throws when it cannot be opened,
    // and the database in use then stays.
    using OpenDatabase = std::function<void(const QString& location)>;

    // `defaultFile` is the program's own file, opened for an empty file name.
    TfrmConnection(Prompts& prompts, QString defaultFile, QWidget* parent = nullptr);
    void setOpenDatabase(OpenDatabase openDatabase) { openDatabase_ = std::move(openDatabase); }

    // Shows `setting` in the controls; showing the dialog shows the kept one.
    void showSetting(const DatabaseSetting& setting);
    // What the controls say; a server URI typed or pasted anywhere gives its address, never
    // its password.
    DatabaseSetting setting() const;

    QRadioButton* rbFile;
    QLineEdit* edtFile;
    QPushButton* btnBrowse;
    QRadioButton* rbServer;
    QLineEdit* edtHost;
    QLineEdit* edtPort;
    QLineEdit* edtDatabase;
    QLineEdit* edtUser;
    QLabel* lblPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

public slots:
    void FormActivate();
    void btnBrowseClick();
    void btnOKClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A server URI typed or pasted into `field` is spread over the server's fields.
    void takeServerUri(QLineEdit* field, const QString& text);
    void enableChosenFields();

    Prompts& prompts_;
    const QString defaultFile_;
    OpenDatabase openDatabase_;
};

} // namespace traxel
