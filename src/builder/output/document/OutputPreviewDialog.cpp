/*
 * Shows one output file in a dialog, giving the preview all the spare height above a single Close
 * button.
 */
#include "builder/output/document/OutputPreviewDialog.h"

#include "builder/output/document/OutputFilePreview.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

OutputPreviewDialog::OutputPreviewDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_preview(new OutputFilePreview(path, this)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QFileInfo(path).fileName());
    setMinimumSize(leastWidth, leastHeight);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_preview, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role, so the button box emits rejected for it and this connection
    // is what ends the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace nubo
