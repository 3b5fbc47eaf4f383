#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace nubo {

// An RGB colour of styled text, each channel 0-255.
struct RichTextColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RichTextColor&) const = default;
};

// The character formatting that styled text carries. Absent values mean
// "the receiver's default".
struct RichTextFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> size;          // points
    std::optional<RichTextColor> color;
    QString family;                      // empty: the default font
    bool operator==(const RichTextFormat&) const = default;
};

struct RichTextRun {
    QString text;
    RichTextFormat format;
    bool operator==(const RichTextRun&) const = default;
};

// Styled text as a list of runs. "\n" ends a paragraph, U+2028 is a line
// break inside one and "\t" a tab. Neighbouring runs of equal format are
// merged and empty runs are dropped, so equal texts compare equal.
class RichText {
public:
    RichText() = default;
    explicit RichText(const QString& text, const RichTextFormat& format = {});

    void append(const QString& text, const RichTextFormat& format = {});
    const QList<RichTextRun>& runs() const { return m_runs; }
    bool isEmpty() const { return m_runs.isEmpty(); }
    // The text without formatting; line breaks read as "\n".
    QString plainText() const;

    // An HTML fragment for receivers that do not read RTF: b/i/u elements,
    // size, colour and family as inline style, breaks as <br>.
    QString toHtml() const;

    bool operator==(const RichText&) const = default;

private:
    QList<RichTextRun> m_runs;
};

}  // namespace nubo
