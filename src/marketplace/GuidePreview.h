#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace nubo {

// The samples the illustration knows; any other kind draws the fallback.
enum class GuideSample { Shortcuts, Calculator, Dynamic, Batch, Collections, Bulk, Media, Clipboard, Apps, Account, Fallback };

// A small still picture of one feature: a miniature window with a title row
// and a fixed sample (a typed code and its expansion, a calculation, ...),
// chosen by a kind string. It reads no data and reacts to nothing, so it is
// painted rather than built of labels; its accessible name is the sample's
// headline. The caller sets the width; the height follows from the sample.
class GuidePreview : public QWidget {
    Q_OBJECT
public:
    explicit GuidePreview(const QString& kind, QWidget* parent = nullptr);

    // Exact, case-sensitive comparison with the known kinds.
    static GuideSample sampleFor(const QString& kind);
    // The words a sample shows, in drawing order; also its accessible description.
    static QStringList sampleTexts(GuideSample sample);

    QString kind() const { return m_kind; }
    GuideSample sample() const { return m_sample; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_kind;
    GuideSample m_sample;
};

}  // namespace nubo
