#pragma once

#include "app/settings/PrivacySection.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace nubo {

class Defaults;
class WexaAccountStore;

// The body of the "Settings" page: the local account with sign-out, the profile
// backup, the appearance, what the Google and OpenAI features need, the live
// tokens and the privacy block. It keeps no state; its controls read and write
// the account store and "nuboTheme", and its buttons call the main window.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> exportProfileBackup;
        std::function<void()> importProfileBackup;
        PrivacySection::Actions privacy;
    };

    static inline const QString liveValues = QStringLiteral(
        "{{date}}  {{time}}  {{datetime}}  {{weekday}}  {{month}}  {{year}}  {{unix}}  {{uuid}}  {{clipboard}}  "
        "{{worldclock:Asia/Kolkata}}");

    SettingsPage(WexaAccountStore& account, Defaults& defaults, Actions actions, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* themePicker(QWidget* parent);
    void showStoredTheme();
    void restyle();

    Defaults& m_defaults;
    QButtonGroup* m_themes = nullptr;
    QList<QLabel*> m_secondary;
    QLabel* m_googleNote = nullptr;
    QLabel* m_openAINote = nullptr;
    bool m_styledDark = false;
};

}  // namespace nubo
