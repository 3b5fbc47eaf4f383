#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace nubo {

class KeyTap;
class NuboAppDelegate;

// The sheet that tells the user why typed triggers do nothing yet: whether the
// X server offers what the key observer needs (a reachable display with the
// RECORD and XTEST extensions) and whether the observer runs, with what is
// missing spelled out, and a check that asks the delegate to install it again.
// It closes itself once the observer runs.
class KeyboardPermissionSetupView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 570;

    // `revealWexa` shows the program in the file manager and says whether
    // anything opened it; without one the program's folder is opened
    // (openOnDesktop). When nothing opened it, the sheet says so.
    explicit KeyboardPermissionSetupView(NuboAppDelegate& delegate, std::function<bool()> revealWexa = {},
                                         QWidget* parent = nullptr);

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    bool inputMonitoringGranted() const { return m_inputMonitoringGranted; }
    QString statusMessage() const { return m_statusMessage; }

    // Reads the desktop's state again and redraws the steps.
    void refreshState();
    // "Check permissions".
    void refreshPermissions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct StepRow {
        QLabel* status = nullptr;
        QPushButton* request = nullptr;
    };
    StepRow addStep(const QString& name, const QString& title, const QString& description);
    void showStep(const StepRow& row, bool granted, bool enabled);
    void setStatusMessage(const QString& message);
    void requestAccess();

    NuboAppDelegate& m_delegate;
    KeyTap& m_tap;
    std::function<bool()> m_revealWexa;
    bool m_accessibilityGranted = false;
    bool m_inputMonitoringGranted = false;
    QString m_statusMessage;

    StepRow m_accessibilityRow;
    StepRow m_inputMonitoringRow;
    QLabel* m_readiness = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace nubo
