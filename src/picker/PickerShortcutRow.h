#pragma once

#include "core/Clip.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace nubo {

class RowThumbnailCache;

// One result of the picker: icon, code, name and detail line. A click uses the
// row; the small buttons edit, copy the command, paste the attached media or
// delete. Records and calculations are not saved shortcuts, so they offer no
// edit or delete.
class PickerShortcutRow : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Clip&, bool mediaOnly)> select;
        std::function<void(const Clip&)> edit;
        std::function<void(const Clip&)> remove;
        std::function<void(const QString&)> copyText;
    };

    PickerShortcutRow(Clip clip, bool savedShortcut, Actions actions, RowThumbnailCache* thumbnails,
                      QWidget* parent = nullptr);

    // Applications' icon files, named by path or found by theme name: someone
    // else's files, read on the pictures' threads at the size a row draws
    // them, once for all rows.
    static RowThumbnailCache& applicationIcons();

    const Clip& clip() const { return m_clip; }
    bool isChooseable() const { return m_chooseable; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showIcon();
    void findApplicationIcon(const QString& app);
    void setApplicationIconFile(const QString& file);
    void copyCommand();

    Clip m_clip;
    Actions m_actions;
    RowThumbnailCache* m_thumbnails = nullptr;
    bool m_chooseable = true;
    bool m_pressed = false;
    QLabel* m_icon = nullptr;
    QString m_iconFile;   // the application's icon file, once known
};

}  // namespace nubo
