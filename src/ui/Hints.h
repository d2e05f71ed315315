#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace traxel {

// A hint "short|long": the short part is the tooltip, the long part the text the main
// window's status bar shows. A hint without "|" serves as both.
QString shortHint(const QString& hint);
QString longHint(const QString& hint);
void setHint(QAction* action, const QString& hint);
void setHint(QWidget* widget, const QString& hint);

// Hands every hint change of the application (the long part of the hint under the
// pointer, empty when it leaves) to one handler. The main window's handler has it by
// default; a window that wants its own hint handling takes precedence while it is active
// and gives it back when it closes. One router serves all windows; it must outlive them.
class HintRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& longHint)>;

    // Watches the hint changes of the application object.
    HintRouter();

    // The handler used when no window has taken precedence.
    void setMainHandler(Handler handler);
    // `owner` identifies the window; its handler is used until it gives precedence back.
    void takePrecedence(const QObject* owner, Handler handler);
    void giveBack(const QObject* owner);
    void giveToMain() { giveBack(owner_); }
    const QObject* precedenceOwner() const { return owner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler mainHandler_;
    Handler handler_;
    const QObject* owner_ = nullptr;
};

} // namespace traxel
