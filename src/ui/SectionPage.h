#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace nubo {

// What a section's header shows; drawn by WexaSectionHero (an empty eyebrow
// takes the hero's default).
struct SectionHero {
    QString eyebrow;
    QString title;
    QString subtitle;
    QString symbol;
    // The section's own gradient; left invalid, the hero's default pair.
    QColor from;
    QColor to;
};

// The shell every section page shares: its hero over the section's own body.
class SectionPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 18;

    explicit SectionPage(const SectionHero& hero, QWidget* parent = nullptr);

    // Puts `body` under the hero; the page takes it and drops an earlier one.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    const SectionHero& hero() const { return m_hero; }

private:
    SectionHero m_hero;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

}  // namespace nubo
