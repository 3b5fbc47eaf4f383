#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace nubo {

class AppCoverView;
class BuilderAppRegistry;

// One tab of the header: the app's thumbnail, name, category and badge.
class BuilderAppTab : public QAbstractButton {
    Q_OBJECT
public:
    BuilderAppTab(const QString& name, const QString& category, bool selected, AppCoverView* media,
                  QWidget* parent = nullptr);
    bool isSelectedTab() const { return m_selected; }
    AppCoverView* media() const { return m_media; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    AppCoverView* m_media;
};

// The row above the collection builder or an app's editor: back to the
// landing, a tab for the collection builder and each of the user's apps, and
// a button that creates another app. It reads the registry when built; the
// home builds it anew whenever the selection or an app's icon changes.
class BuilderAppHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabWidth = 192;
    static constexpr int tabHeight = 66;

    explicit BuilderAppHeader(BuilderAppRegistry& registry, QWidget* parent = nullptr);

    // The thumbnail of one app's tab: its cover, else its icon tile.
    static AppCoverView* tabMedia(const BuilderAppRegistry& registry, const QString& app, QWidget* parent);
    QList<BuilderAppTab*> tabs() const;
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* plusButton() const { return m_plus; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BuilderAppRegistry& m_registry;
    QScrollArea* m_scroll = nullptr;
    QPointer<BuilderAppTab> m_current;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_plus = nullptr;
    QWidget* m_strip = nullptr;
};

}  // namespace nubo
