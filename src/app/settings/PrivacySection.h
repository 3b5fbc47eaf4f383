#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace nubo {

// The last block of the Settings page: whether typed triggers work in other
// applications, where shortcuts live, and the two ways to keyboard access.
// On this desktop "access" means an X server with RECORD and XTEST and the key
// observer installed; the keyboard permission sheet explains what is missing.
class PrivacySection : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // True while the key observer runs on a display that offers what it needs.
        std::function<bool()> slashReady;
        // Tries to install the key observer again (or keeps trying until the display allows it).
        std::function<void()> requestSlashPermission;
        // Shows what keyboard access still lacks: the keyboard permission sheet.
        std::function<void()> showPermissionSetup;
    };

    static constexpr int refreshMs = 1000;
    static inline const QString readyText = QStringLiteral("Keyboard access is enabled");
    static inline const QString notReadyText = QStringLiteral("Keyboard access needs permission");

    explicit PrivacySection(Actions actions, QWidget* parent = nullptr);

    bool showsReady() const { return m_ready; }
    // Reads the keyboard state again; also runs every second.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestAccessibilityPermission();
    void restyle();

    Actions m_actions;
    bool m_ready = false;
    bool m_styledDark = false;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_about = nullptr;
    QPushButton* m_accessibility = nullptr;
    QTimer* m_timer = nullptr;
};

}  // namespace nubo
