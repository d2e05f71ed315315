#pragma once

#include "store/Database.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace traxel {

// While the program connects to a server: the hourglass, and after a moment a window
// "Подключение к серверу базы данных..." whose Cancel gives the connection up. The window
// and the cursor go with this object.
class ConnectionWait {
public:
    explicit ConnectionWait(QWidget* parent);
    ~ConnectionWait();
    ConnectionWait(const ConnectionWait&) = delete;
    ConnectionWait& operator=(const ConnectionWait&) = delete;

    // The wait setting of a database opened meanwhile: its connection calls back here.
    BusyWaitSetting setting();

private:
    bool keepConnecting();

    QWidget* parent_;
    QPointer<QProgressDialog> window_;
    bool cursorSet_ = false;
    int calls_ = 0;
};

} // namespace traxel
