#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace nubo {

// Nubo's icon in the desktop's system tray (StatusNotifierItem where the desktop
// speaks it, the older tray protocol otherwise). Nubo keeps expanding while its
// window is closed; the icon's menu is the way back to the window and the way
// out. The first time the window closes in a run, the icon says so.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static inline const QString openText = QStringLiteral("Open Nubo");
    static inline const QString quitText = QStringLiteral("Quit Nubo");
    static inline const QString stillRunningTitle = QStringLiteral("Nubo is still running");
    static inline const QString stillRunningText =
        QStringLiteral("Your shortcuts keep expanding. Open or quit Nubo from this icon.");

    explicit TrayIcon(QWidget* window, QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* icon() const { return m_icon; }

signals:
    void openRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
    bool m_told = false;
};

}  // namespace nubo
