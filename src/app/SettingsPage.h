#pragma once

#include <QWidget>

#include <functional>

namespace nubo {

class WexaAccountStore;

// The body of the "Settings" page: the local account with sign-out, and the
// profile backup. It keeps no state; its buttons call the main window.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> exportProfileBackup;
        std::function<void()> importProfileBackup;
    };

    SettingsPage(WexaAccountStore& account, Actions actions, QWidget* parent = nullptr);
};

}  // namespace nubo
