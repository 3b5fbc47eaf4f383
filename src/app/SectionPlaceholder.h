#pragma once

#include <QWidget>

namespace nubo {

// The page of a section whose content is not part of this build yet: its
// title and one honest line.
class SectionPlaceholder : public QWidget {
    Q_OBJECT
public:
    static inline const QString unavailableText = QStringLiteral("This section is not available yet.");

    explicit SectionPlaceholder(const QString& section, QWidget* parent = nullptr);
};

}  // namespace nubo
