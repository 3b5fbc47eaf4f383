#pragma once

#include <QDialog>

namespace nubo {

class OutputFilePreview;

// The full-file preview sheet: a window-modal dialog over the editor's window,
// titled with the file name.
class OutputPreviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int leastWidth = 760;
    static constexpr int leastHeight = 620;

    OutputPreviewDialog(const QString& path, QWidget* parent);

    OutputFilePreview* preview() const { return m_preview; }

private:
    OutputFilePreview* m_preview;
};

}  // namespace nubo
