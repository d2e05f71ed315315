#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace traxel {

// The program's help: pages of our own from the resources, one per context number.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    static HelpWindow& instance();

    // The page of a context number; the contents page for a number without a topic.
    static QUrl topicUrl(int contextNumber);
    static QUrl contentsUrl();
    static const QList<int>& topics();

    void showContents();
    void showTopic(int contextNumber);
    QUrl currentPage() const;
    QString currentTitle() const;

private:
    HelpWindow();
    void present(const QUrl& page);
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
} // namespace helpTopic

// F1 in `window` opens topic `contextNumber`.
void installHelpKey(QWidget* window, int contextNumber);

} // namespace traxel
