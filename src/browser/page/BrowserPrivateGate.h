#pragma once

#include "browser/BrowserPrivateVault.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

// The sheet that opens the private workspace: the first time it sets up a
// six-digit passcode typed twice, afterwards it asks for the passcode. It
// keeps only digits in its fields and leaves the checking to `onUnlock`,
// showing why a try failed.
class BrowserPrivateGate : public QDialog {
    Q_OBJECT
public:
    using Unlock = std::function<BrowserPrivateVault::Opened(const QString& passcode,
                                                             const std::optional<QString>& confirmation)>;

    BrowserPrivateGate(bool hasPasscode, Unlock onUnlock, QWidget* parent = nullptr);

    QString error() const;
    // The message for a failed try.
    static QString failureText(const QString& pin, const std::optional<QString>& confirmation,
                               const BrowserPrivateVault::Opened& result);

private:
    void filter(QLineEdit* field);
    void updateButton();
    void press();

    bool m_hasPasscode;
    Unlock m_onUnlock;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_main = nullptr;
};

}  // namespace nubo
