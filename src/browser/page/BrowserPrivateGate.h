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
    // Tries to open private mode and answers through `done`, now or later.
    using Unlock = std::function<void(const QString& passcode, const std::optional<QString>& confirmation,
                                      std::function<void(BrowserPrivateVault::Opened)> done)>;

    // Absent `passcodeState`: the keyring could not be read; the sheet asks for
    // the passcode and shows why it cannot open.
    BrowserPrivateGate(std::optional<bool> passcodeState, Unlock onUnlock, QWidget* parent = nullptr);

    QString error() const;
    // While an unlock is under way the sheet cannot be closed or pressed again.
    void reject() override;
    // The message for a failed try.
    static QString failureText(const QString& pin, const std::optional<QString>& confirmation,
                               const BrowserPrivateVault::Opened& result);

private:
    void filter(QLineEdit* field);
    void updateButton();
    void press();
    void answered(const QString& pin, const std::optional<QString>& confirmation,
                  const BrowserPrivateVault::Opened& result);

    bool m_hasPasscode;
    Unlock m_onUnlock;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_main = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_pending = false;
};

}  // namespace nubo
