#include "builder/output/document/PdfFilePreview.h"

#include <QPdfDocument>

namespace nubo {

PdfFilePreview::PdfFilePreview(const QString& path, QWidget* parent)
    : QPdfView(parent), m_document(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("outputPdfPreview"));
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    setDocument(m_document);
    setPath(path);
}

PdfFilePreview::~PdfFilePreview() {
    // Closing the document signals the view, which must still be whole then.
    setDocument(nullptr);
    delete m_document;
}

void PdfFilePreview::setPath(const QString& path) {
    if (path == m_path && m_document->status() != QPdfDocument::Status::Null) return;
    m_path = path;
    // An unreadable file leaves an empty view.
    m_document->load(path);
}

}  // namespace nubo
