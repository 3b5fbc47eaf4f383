#pragma once

#include "core/Clip.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace nubo {

class RowThumbnailCache;

// One shortcut of the visible list as a card: selection mark (in selection
// mode), thumbnail, code and name, summary, collections and four actions. The
// row only shows; every action goes out as a signal.
class ShortcutRow : public QFrame {
    Q_OBJECT
public:
    ShortcutRow(Clip clip, bool selecting, bool selected, RowThumbnailCache* thumbnails,
                QWidget* parent = nullptr);

    const Clip& clip() const { return m_clip; }

    // The row's action buttons in order; every symbol must draw a glyph.
    struct Action {
        QString symbol;
        QString tip;
        bool destructive;
    };
    static const QList<Action>& actions();

signals:
    void toggleSelectionRequested(const nubo::Clip& clip);
    void copyRequested(const nubo::Clip& clip);
    void shareRequested(const nubo::Clip& clip);
    void editRequested(const nubo::Clip& clip);
    void deleteRequested(const nubo::Clip& clip);

private:
    QWidget* thumbnail(RowThumbnailCache* thumbnails);

    Clip m_clip;
};

}  // namespace nubo
