#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace traxel {

class Prompts;

// The program's help: pages of our own from the resources, one per context number. The
// owner of the program's prompts owns it; windows ask for help through their prompts.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow();

    // The page of a context number; the contents page for a number without a topic.
    static QUrl topicUrl(int contextNumber);
    static QUrl contentsUrl();
    static const QList<int>& topics();

    void showContents();
    // The contents for a number without a topic (0 among them).
    void showTopic(int contextNumber);
    QUrl currentPage() const;
    QString currentTitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const QUrl& page);
    void moveUnder(QWidget* owner);
    QTextBrowser* browser_;
    bool placed_ = false;
};

// Context numbers of the windows' help topics.
namespace helpTopic {
constexpr int mainWindow = 10;
constexpr int graphWindow = 45;
constexpr int getMeaFromFile = 70;
constexpr int dbExplorer = 85;
constexpr int dbEdit = 90;
constexpr int statistics = 95;
constexpr int connection = 120;
constexpr int networkOverview = 125;
} // namespace helpTopic

// F1 in `window` asks `prompts` for topic `contextNumber`.
void installHelpKey(QWidget* window, Prompts& prompts, int contextNumber);

} // namespace traxel
