#include "shell/FrmAbout.h"

#include "ui/EnterKey.h"
#include "ui/Pictures.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace traxel {

TfrmAbout::TfrmAbout(const VersionTexts& versionTexts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      versionTexts_(versionTexts) {
    setWindowTitle(QStringLiteral("О  Traxel"));
    Image1 = new QLabel(this);
    Image1->setPixmap(aboutPicture());
    Image1->setFixedSize(249, 97);
    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignCenter);
    Label5 = new QLabel(this);
    Label5->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(QStringLiteral("ОК"), this);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
    installEnterKey(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(Label5);
    layout->addSpacing(6);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmAbout::FormActivate() {
    Label1->setText(versionTexts_.VersionText);
    Label5->setText(versionTexts_.BuildTimeText);
}

// Esc closes it too: a dialog's reject is its cancel button.
void TfrmAbout::btnOKClick() {
    accept();
}

} // namespace traxel
