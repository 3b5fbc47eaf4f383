#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace nubo {

class AppContext;
class QuickAddMenu;

// The floating controls in the main window's lower trailing corner: the
// quick-add button with its menu, stacked above the voice search button
// (which voice search places itself). Shown only while someone is signed in.
class FloatingControls : public QObject {
    Q_OBJECT
public:
    static constexpr int inset = 22;
    static constexpr int spacing = 10;

    FloatingControls(AppContext& app, QWidget* window);

    QuickAddMenu* quickAdd() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void showForAccount();
    void run(int action);

    AppContext& m_app;
    QPointer<QWidget> m_window;
    QPointer<QuickAddMenu> m_quickAdd;
};

}  // namespace nubo
