#pragma once

#include "builder/commands/BuilderCommandCardModel.h"

#include <QFrame>

#include <functional>

class QComboBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nubo {

class DB;

// The picker's card for a builder command: the app and its typed values, a
// form for the missing values and the output format, the busy line while the
// runner works, and the saved result to paste or share. It never runs the
// command: Generate hands the composed command to its host.
class BuilderShortcutCommandCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& command)> generate;
        std::function<void(const Clip& clip, bool mediaOnly)> paste;
        // The picker takes the keyboard, so a slot field can be typed into.
        std::function<void()> takeKeyboard;
        // Writes the shared file or text; the system clipboard when unset.
        std::function<void(QMimeData* data)> writeClipboard;
    };

    BuilderShortcutCommandCard(const DB& db, Actions actions, QWidget* parent = nullptr);

    BuilderCommandCardModel& model() { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void buildSlotRows();
    QWidget* slotRow(int index);
    void buildShareMenu();
    void share(QMimeData* data);
    void sayLater(const QString& text);

    const DB& m_db;
    Actions m_actions;
    BuilderCommandCardModel m_model;
    QString m_shownKey;
    bool m_rowsStale = true;

    QLabel* m_app = nullptr;
    QLabel* m_values = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_busyText = nullptr;
    QWidget* m_result = nullptr;
    QLabel* m_resultStatus = nullptr;
    QToolButton* m_share = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_missingNote = nullptr;
    QVBoxLayout* m_slotRows = nullptr;
    QComboBox* m_format = nullptr;
    QPushButton* m_generate = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_formStatus = nullptr;
};

}  // namespace nubo
