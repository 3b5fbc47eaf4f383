#pragma once

#include "core/Clip.h"

#include <QFrame>

namespace nubo {

// One media shortcut on the "Sound & media" page: its code and name over a
// grid of its attachments, each with a preview, its file name and its kind.
// The card only shows; selecting and editing go out as signals.
class MediaCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int previewHeight = 130;

    MediaCard(Clip clip, bool selecting, bool selected, QWidget* parent = nullptr);

    const Clip& clip() const { return m_clip; }

signals:
    void toggleSelectionRequested(const nubo::Clip& clip);
    void editRequested(const nubo::Clip& clip);

private:
    QWidget* header(bool selecting, bool selected);
    QWidget* cell(const QString& path);

    Clip m_clip;
};

}  // namespace nubo
