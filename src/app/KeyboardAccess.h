#pragma once

#include <QObject>
#include <QTimer>

namespace nubo {

class KeyTap;

// Whether the shortcut picker can hear the keyboard in other applications:
// the key observer is installed and the desktop still offers what it needs.
// Checked again every second, so a change shows within that time.
class KeyboardAccess : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshIntervalMs = 1000;

    explicit KeyboardAccess(KeyTap& tap, QObject* parent = nullptr);

    bool slashReady() const { return m_slashReady; }
    void refreshAccess();

signals:
    void slashReadyChanged(bool ready);

private:
    KeyTap& m_tap;
    QTimer m_timer;
    bool m_slashReady = false;
};

}  // namespace nubo
