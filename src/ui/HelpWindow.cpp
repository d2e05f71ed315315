#include "ui/HelpWindow.h"

#include "common/Prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

namespace traxel {

const QList<int>& HelpWindow::topics() {
    // The pages built into the program are the list: it is kept in the page generator only.
    static const QList<int> numbers = [] {
        QList<int> found;
        const QStringList pages =
            QDir(QStringLiteral(":/help")).entryList({QStringLiteral("topic*.html")});
        for (const QString& page : pages) {
            bool ok = false;
            const int number = QStringView(page).sliced(5, page.size() - 10).toInt(&ok);
            if (ok)
                found.append(number);
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return numbers;
}

QUrl HelpWindow::contentsUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

QUrl HelpWindow::topicUrl(int contextNumber) {
    if (!topics().contains(contextNumber))
        return contentsUrl();
    return QUrl(QStringLiteral("qrc:/help/topic%1.html").arg(contextNumber));
}

HelpWindow::HelpWindow() : QDialog(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Справка по Traxel"));
    setModal(false);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(620, 520);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    browser_->setSearchPaths({QStringLiteral(":/help")});

    auto* contents = new QPushButton(QStringLiteral("&Содержание"), this);
    auto* back = new QPushButton(QStringLiteral("&Назад"), this);
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    back->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(QStringLiteral("Справка по Traxel - ") + currentTitle()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
}

void HelpWindow::showContents() {
    present(contentsUrl());
}

void HelpWindow::showTopic(int contextNumber) {
    present(topicUrl(contextNumber));
}

QUrl HelpWindow::currentPage() const {
    return browser_->source();
}

QString HelpWindow::currentTitle() const {
    return browser_->documentTitle();
}

void HelpWindow::present(const QUrl& page) {
    // A modal window blocks every window but its own children: help asked for from a
    // modal dialog becomes that dialog's child so that it can be read and scrolled.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == this)
        owner = nullptr;
    moveUnder(owner);
    browser_->setSource(page);
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::moveUnder(QWidget* owner) {
    if (parentWidget() == owner)
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    const QRect where = geometry();
    const bool shown = isVisible();
    setParent(owner, Qt::Window);
    setGeometry(where);
    if (owner)
        owner->installEventFilter(this);
    if (shown)
        show();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog it was lent to closes (and may be destroyed next): it goes to the modal
    // dialog below, if any, or becomes a window of its own again, so that only its owner
    // ever destroys it.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        QWidget* below = QApplication::activeModalWidget();
        moveUnder(below == watched || below == this ? nullptr : below);
    }
    return QDialog::eventFilter(watched, event);
}

void installHelpKey(QWidget* window, Prompts& prompts, int contextNumber) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window,
                     [&prompts, contextNumber] { prompts.showHelp(contextNumber); });
}

} // namespace traxel
