#pragma once

#include <QFrame>

namespace nubo {

// The card at the top of the shortcut pages while the picker cannot hear the
// keyboard in other applications; its one button asks for the permission sheet.
class KeyboardPermissionCard : public QFrame {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Turn on cross-app shortcuts");
    static inline const QString explanation = QStringLiteral(
        "Nubo needs Accessibility and Input Monitoring access to notice the slash key in other apps.");
    static inline const QString buttonTitle = QStringLiteral("Set up permissions");

    explicit KeyboardPermissionCard(QWidget* parent = nullptr);

signals:
    void setupRequested();
};

}  // namespace nubo
