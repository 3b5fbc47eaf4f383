#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

class WexaAccountStore;
class WexaRegistrationModel;

// The registration and sign-in screen that the main window shows instead of
// everything else while nobody is signed in. It creates an account or signs
// in to one through the account store and emits `succeeded` afterwards; the
// host activates the profile then, and swaps the screen out when the store's
// `isAuthenticatedChanged(true)` arrives.
class WexaRegistrationView : public QWidget {
    Q_OBJECT
public:
    explicit WexaRegistrationView(WexaAccountStore& account, QWidget* parent = nullptr);

    WexaRegistrationModel& model() const { return *m_model; }

    // The brand row's mark: the brand image scaled into its frame, or the
    // "N." monogram when there is no image.
    static QWidget* createBrandMark(const std::optional<QImage>& image, QWidget* parent);
    // Green for the store's success messages, orange for every other one.
    QColor messageColor(bool success) const;

    // Shows the screen as new (after a sign-out): creating an account, every
    // field empty, the keyboard in the username field.
    void startAfresh();

signals:
    void succeeded();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void refresh();
    void showMessageColor();

    WexaRegistrationModel* m_model;
    QLabel* m_title = nullptr;
    QPushButton* m_createMode = nullptr;
    QPushButton* m_signInMode = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_primary = nullptr;
    QLabel* m_message = nullptr;
    QPointer<QWidget> m_focusBeforeBusy;
};

}  // namespace nubo
