#pragma once

#include <QPdfView>
#include <QString>

class QPdfDocument;

namespace nubo {

// All pages of one PDF file, one below the other, fitted to the width.
class PdfFilePreview : public QPdfView {
    Q_OBJECT
public:
    explicit PdfFilePreview(const QString& path, QWidget* parent = nullptr);
    ~PdfFilePreview() override;

    QString path() const { return m_path; }
    QPdfDocument* pdf() const { return m_document; }
    // Opens another file; the same path keeps the document and the scroll position.
    void setPath(const QString& path);

private:
    QString m_path;
    QPdfDocument* m_document;
};

}  // namespace nubo
