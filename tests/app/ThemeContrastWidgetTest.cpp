#include "app/AppActions.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "app/WexaRegistrationView.h"
#include "builder/editor/BuilderEditorHeader.h"
#include "core/BuilderSettings.h"
#include "studio/StudioWorkspace.h"
#include "support/Animations.h"
#include "support/KeyboardTab.h"
#include "support/TestApplication.h"
#include "support/WindowActivation.h"
#include "ui/AccessibleControls.h"
#include "ui/ElidedLabel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>
#include <optional>

using namespace nubo;

namespace {

// What the eye meets in an area of the window's picture: its commonest shade
// is the ground (shades close enough to look alike count together, so a
// gradient's face still counts as one), and the pixel that stands out most
// from it is the ink (glyph stems are drawn in the full text colour; their
// anti-aliased edges only blend towards the ground). A known ink (a symbol's
// own colour) is measured against the commonest shade apart from itself.
struct Reading {
    double ratio = 1;
    QColor ink, ground;
};

Reading read(const QImage& shot, const QRect& area, std::optional<QColor> knownInk = std::nullopt) {
    QHash<QRgb, int> shades;
    QHash<QRgb, QRgb> sample;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y) | 0xff000000u;
            if (knownInk && Theme::contrast(QColor(pixel), *knownInk) < 1.3) continue;
            const QRgb shade = pixel & 0xfff0f0f0u;
            ++shades[shade];
            sample.insert(shade, pixel);
        }
    QRgb ground = 0;
    int most = -1;
    for (auto it = shades.cbegin(); it != shades.cend(); ++it)
        if (it.value() > most) most = it.value(), ground = sample.value(it.key());
    if (knownInk) return {Theme::contrast(*knownInk, QColor(ground)), *knownInk, QColor(ground)};
    Reading reading{1, QColor(ground), QColor(ground)};
    for (auto it = sample.cbegin(); it != sample.cend(); ++it) {
        const double ratio = Theme::contrast(QColor(it.value()), QColor(ground));
        if (ratio > reading.ratio) reading = {ratio, QColor(it.value()), QColor(ground)};
    }
    return reading;
}

// Where `widget` lies in the window's picture, when all of it is in sight
// (the part of a row scrolled half away may show nothing of its text).
QRect seenArea(QWidget* widget, QWidget* window) {
    if (widget->visibleRegion().boundingRect() != widget->rect()) return {};
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(area)) return {};
    // What floats over the page (the round "+" and voice buttons) hides what
    // scrolls under it: that is read when it scrolls into the open.
    const QWidget* top = window->childAt(area.center());
    if (top && top != widget && !top->isAncestorOf(widget) && !widget->isAncestorOf(top)) return {};
    return area;
}

// A symbol drawn from the icon font reads as a symbol; punctuation and emoji
// alone (a separator dot, a row of emoji) only decorate.
enum class Kind { Text, Symbol, Decoration };
Kind kindOf(const QString& text) {
    if (isSymbolGlyphText(text)) return Kind::Symbol;
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return Kind::Text;
    return Kind::Decoration;
}

// The colour a symbol is drawn in: its most opaque pixel, when the picture is
// one colour throughout (a symbol of the icon font); pictures of many colours
// (photos, the brand image) are not symbols.
std::optional<QColor> symbolInk(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > strongest) strongest = pixel.alpha(), ink = pixel;
    // Drawn see-through (a watermark), it only decorates.
    if (strongest < 128) return std::nullopt;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() >= 160 &&
                std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green()) + std::abs(pixel.blue() - ink.blue()) > 24)
                return std::nullopt;
    ink.setAlpha(255);
    return ink;
}

std::optional<QColor> iconInk(const QAbstractButton* button) {
    return symbolInk(button->icon().pixmap(button->iconSize()).toImage());
}

QString plainText(const QLabel* label) {
    if (!Qt::mightBeRichText(label->text())) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

QString describe(QWidget* widget) {
    QString path;
    for (QObject* at = widget; at && at->parent(); at = at->parent())
        if (!at->objectName().isEmpty() || at == widget)
            path.prepend(QStringLiteral("/") + QString::fromLatin1(at->metaObject()->className()) +
                         (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    return path;
}

// Every shown, enabled label and button of `window` whose text or symbol reads
// too faintly against what is behind it: 4.5:1 for text, 3:1 for a symbol.
// Sheets open over it are windows of their own, read the same way.
QStringList faintIn(QWidget* window) {
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faults;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (widget->window() != window) {
            if (widget->isWindow()) faults << faintIn(widget);
            continue;
        }
        if (!widget->isEnabled()) continue;
        QString text;
        double needed = 4.5;
        std::optional<QColor> symbol;
        QSize symbolSize;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->movie()) continue;
            if (!label->pixmap().isNull()) {
                // A symbol shown as a picture reads as a symbol does.
                symbol = symbolInk(label->pixmap().toImage());
                if (!symbol) continue;
                text = label->accessibleName().isEmpty() ? QStringLiteral("(symbol)") : label->accessibleName();
                needed = 3.0;
                symbolSize = label->pixmap().deviceIndependentSize().toSize();
            } else {
                text = plainText(label).trimmed();
                const Kind kind = kindOf(text);
                if (text.isEmpty() || kind == Kind::Decoration) continue;
                if (kind == Kind::Symbol) needed = 3.0;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text().trimmed();
            if (text.isEmpty()) {
                if (button->icon().isNull()) continue;
                text = button->accessibleName();
                needed = 3.0;
                symbol = iconInk(button);
                symbolSize = button->iconSize();
            } else if (!button->icon().isNull()) {
                // The symbol beside the words is read on its own, against the button's face.
                if (const auto ink = iconInk(button)) {
                    const QRect area = seenArea(widget, window);
                    if (area.width() >= 4 && area.height() >= 4) {
                        const Reading reading = read(shot, area, ink);
                        if (reading.ratio < 3.0)
                            faults << QStringLiteral("%1 symbol of \"%2\": %3 on %4 is %5:1")
                                          .arg(describe(widget), text.left(40), reading.ink.name(), reading.ground.name())
                                          .arg(reading.ratio, 0, 'f', 2);
                    }
                }
            }
        } else {
            continue;
        }
        QRect area = seenArea(widget, window);
        if (area.width() < 4 || area.height() < 4) continue;
        // A thin stroke of a symbol never reaches its full colour on screen:
        // the symbol's own colour is read from the icon, against what lies
        // right around it (a button's face, not the bar the button sits on).
        if (symbol) {
            const QRect whole = area;
            const int side = std::max(symbolSize.width(), symbolSize.height()) + 8;
            area = QRect(0, 0, side, side);
            area.moveCenter(whole.center());
            area &= whole;
        }
        const Reading reading = read(shot, area, symbol);
        if (reading.ratio < needed)
            faults << QStringLiteral("%1 \"%2\": %3 on %4 is %5:1")
                          .arg(describe(widget), text.left(40), reading.ink.name(), reading.ground.name())
                          .arg(reading.ratio, 0, 'f', 2);
    }
    return faults;
}

class ThemeContrast : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        view->resize(MainView::minimumWidth, MainView::minimumHeight);
        view->show();
    }
    void choose(const char* theme) {
        Theme::setting.write(defaults, QString::fromLatin1(theme));
        const bool dark = qstrcmp(theme, "Dark") == 0;
        ASSERT_TRUE(test::waitFor([&] { return Theme::of(view.get()).isDark() == dark; }, 3000)) << theme;
        QCoreApplication::processEvents();
    }
    QStringList faintOnEverySection(const char* theme) {
        QStringList faults;
        for (const QString& section : SidebarModel::sections()) {
            app->navigation().setSection(section);
            QCoreApplication::processEvents();
            for (const QString& fault : faintIn(view.get()))
                faults << QStringLiteral("%1, %2: %3").arg(QString::fromLatin1(theme), section, fault);
        }
        return faults;
    }
};

}  // namespace

// Every page is visited in the light theme, then the theme changes under the
// open window and every page is visited again: nothing the user reads or
// presses fades into what is behind it, in either theme.
TEST_F(ThemeContrast, EverySectionReadsInBothThemes) {
    signIn();
    QStringList faults = faintOnEverySection("Light");
    // The page on screen when the theme changes is shown in the new one at once.
    choose("Dark");
    for (const QString& fault : faintIn(view.get()))
        faults << QStringLiteral("Dark, %1 as the theme changed: %2").arg(app->navigation().section(), fault);
    faults << faintOnEverySection("Dark");
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faint:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// An app's editor, opened from the AppBuilder, in both themes.
TEST_F(ThemeContrast, TheAppEditorReadsInBothThemes) {
    signIn();
    app->actions().openCollectionBuilder();
    builderSettings::currentApp.write(defaults, QStringLiteral("Rewrite"));
    BuilderEditorHeader* header = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (header = view->findChild<BuilderEditorHeader*>()) && header->isVisible(); }));
    QStringList faults;
    for (const char* theme : {"Light", "Dark"}) {
        choose(theme);
        for (const QString& fault : faintIn(view.get()))
            faults << QStringLiteral("%1: %2").arg(QString::fromLatin1(theme), fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faint:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The segmented switches (Records or Shortcuts, Create account or Sign in):
// the chosen side is filled so that it stands apart from the other at 3:1 in
// either theme, and the words on both sides read.
TEST_F(ThemeContrast, TheChosenSegmentStandsOutInBothThemes) {
    signIn();
    const auto faults = [this](const char* theme, const char* where, QAbstractButton* chosen, QAbstractButton* other) {
        QStringList found;
        if (!chosen || !other || !chosen->isVisible() || !other->isVisible() || !chosen->isChecked() || other->isChecked())
            return QStringList{QStringLiteral("%1, %2: the switch is not shown with one side chosen").arg(theme, where)};
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Reading on = read(shot, seenArea(chosen, view.get())), off = read(shot, seenArea(other, view.get()));
        if (Theme::contrast(on.ground, off.ground) < 3.0)
            found << QStringLiteral("%1, %2: chosen %3 beside %4 is %5:1")
                         .arg(theme, where, on.ground.name(), off.ground.name())
                         .arg(Theme::contrast(on.ground, off.ground), 0, 'f', 2);
        for (const Reading& side : {on, off})
            if (side.ratio < 4.5) found << QStringLiteral("%1, %2: words %3 on %4").arg(theme, where, side.ink.name(), side.ground.name());
        return found;
    };
    QStringList found;
    for (const char* theme : {"Light", "Dark"}) {
        choose(theme);
        app->navigation().setSection(QStringLiteral("Collections"));
        QCoreApplication::processEvents();
        QAbstractButton *records = nullptr, *shortcuts = nullptr;
        for (auto* button : view->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            if (button->text() == QLatin1String("Records")) records = button;
            if (button->text() == QLatin1String("Shortcuts") && button->isCheckable()) shortcuts = button;
        }
        if (records && records->isChecked()) std::swap(records, shortcuts);
        found << faults(theme, "Collections", shortcuts, records);

        // The studio's tool row, the resizer's aspect ratios and the cutter's media types.
        app->navigation().setSection(QStringLiteral("Nubo Studio"));
        QCoreApplication::processEvents();
        auto* studio = view->findChild<StudioWorkspace*>();
        if (!studio) {
            found << QStringLiteral("%1: no studio").arg(theme);
            continue;
        }
        const auto chosenAndOther = [](const QList<QAbstractButton*>& segments) {
            QAbstractButton *chosen = nullptr, *other = nullptr;
            for (QAbstractButton* segment : segments) {
                if (segment->isChecked() && !chosen) chosen = segment;
                if (!segment->isChecked() && !other) other = segment;
            }
            return std::pair{chosen, other};
        };
        const auto studioSwitch = [&](const char* where, const QString& tool, const QString& namePrefix) {
            studio->select(tool);
            QCoreApplication::processEvents();
            QList<QAbstractButton*> segments;
            for (auto* button : studio->toolView()->findChildren<QAbstractButton*>())
                if (button->accessibleName().startsWith(namePrefix)) segments << button;
            const auto [chosen, other] = chosenAndOther(segments);
            found << faults(theme, where, chosen, other);
        };
        studioSwitch("aspect ratios", studio_tools::resizer, QStringLiteral("Aspect "));
        studioSwitch("media types", studio_tools::cutter, QStringLiteral("Media type "));
        const auto [tool, otherTool] = chosenAndOther(studio->toolButtons()->buttons());
        found << faults(theme, "studio tools", tool, otherTool);
    }
    app->navigation().setSection(QStringLiteral("My shortcuts"));
    QCoreApplication::processEvents();
    app->account().signOut();
    auto* registration = view->findChild<WexaRegistrationView*>();
    ASSERT_TRUE(registration);
    for (const char* theme : {"Dark", "Light"}) {
        choose(theme);
        QCoreApplication::processEvents();
        auto* create = registration->findChild<QAbstractButton*>(QStringLiteral("createModeButton"));
        auto* signInMode = registration->findChild<QAbstractButton*>(QStringLiteral("signInModeButton"));
        if (signInMode && signInMode->isChecked()) std::swap(create, signInMode);
        found << faults(theme, "sign-in", create, signInMode);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n  ")).toStdString();
}

// The sign-in screen met after signing out in the dark theme.
TEST_F(ThemeContrast, TheSignInScreenReadsInTheDarkAfterASignOut) {
    signIn();
    choose("Dark");
    app->account().signOut();
    auto* registration = view->findChild<WexaRegistrationView*>();
    ASSERT_TRUE(registration && registration->isVisible());
    QCoreApplication::processEvents();
    QStringList faults;
    for (const QString& fault : faintIn(view.get()))
        if (fault.contains(QLatin1String("WexaRegistrationView"))) faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The Dashboard's quick actions, each title read on its own tile (scrolled
// into the open first) in either theme: white words on a fill need 4.5:1.
TEST_F(ThemeContrast, TheDashboardsQuickActionsReadInBothThemes) {
    signIn();
    const QStringList titles = {QStringLiteral("New shortcut"), QStringLiteral("Build a collection"),
                                QStringLiteral("Create an app"), QStringLiteral("Marketplace")};
    QStringList faults;
    for (const char* theme : {"Light", "Dark"}) {
        choose(theme);
        app->navigation().setSection(QStringLiteral("Dashboard"));
        QCoreApplication::processEvents();
        QStringList seen;
        for (auto* tile : view->findChildren<QAbstractButton*>(QStringLiteral("quickAction"))) {
            if (!tile->isVisible()) continue;
            auto* title = tile->findChild<ElidedLabel*>();
            ASSERT_TRUE(title) << tile->accessibleName().toStdString();
            seen << title->fullText();
            // The tile drawn alone (what floats over the page does not hide
            // it), its words' own colour read against each quarter of the
            // gradient under them.
            const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor ink = title->palette().color(QPalette::WindowText);
            const QRect area = title->geometry();
            for (int quarter = 0; quarter < 4; ++quarter) {
                const QRect part(area.left() + area.width() * quarter / 4, area.top(), area.width() / 4, area.height());
                const Reading reading = read(shot, part, ink);
                if (reading.ratio < 4.5)
                    faults << QStringLiteral("%1, \"%2\": %3 on %4 is %5:1")
                                  .arg(QString::fromLatin1(theme), title->fullText(), reading.ink.name(),
                                       reading.ground.name())
                                  .arg(reading.ratio, 0, 'f', 2);
            }
        }
        EXPECT_EQ(seen, titles) << theme;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The keyboard's ring on the folded sidebar (icons only, as beside the browser
// panel in the smallest window), on the current section's row and on another:
// drawn at 3:1 at least against what the row shows without it, in either theme.
TEST_F(ThemeContrast, TheFoldedSidebarsRingStandsOutInBothThemes) {
    signIn();
    // The keys go to the window, not to the permission sheet the fake keyboard tap brings.
    for (auto* sheet : view->findChildren<KeyboardPermissionSetupView*>()) sheet->reject();
    view->activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(view.get()));
    app->navigation().setBrowserSidePanelVisible(true);
    ASSERT_TRUE(test::waitFor([&] { return !test::animating(view.get()); }));
    auto* sidebar = view->findChild<Sidebar*>();
    ASSERT_TRUE(sidebar && sidebar->shownCollapsed());
    QStringList faults;
    for (const char* theme : {"Light", "Dark"}) {
        choose(theme);
        for (const QString& section : {SidebarModel::dashboardSection, QStringLiteral("Marketplace")}) {
            QAbstractButton* row = sidebar->rowButton(section);
            ASSERT_TRUE(row && row->isVisible()) << section.toStdString();
            const QRect area(row->mapTo(view.get(), QPoint()), row->size());
            test::tabInto(row);
            ASSERT_TRUE(row->hasFocus()) << section.toStdString();
            const QImage ringed = view->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            row->clearFocus();
            const QImage plain = view->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            // A ring around the row has as many points as its outline at least,
            // each to be seen against the same point without the keyboard.
            int seen = 0;
            double strongest = 1;
            for (int y = 0; y < area.height(); ++y)
                for (int x = 0; x < area.width(); ++x) {
                    const double ratio = Theme::contrast(ringed.pixelColor(x, y), plain.pixelColor(x, y));
                    strongest = std::max(strongest, ratio);
                    if (ratio >= 3.0) ++seen;
                }
            if (seen < 2 * (area.width() + area.height()))
                faults << QStringLiteral("%1, %2%3: %4 points of the ring at 3:1 (at most %5:1)")
                              .arg(QString::fromLatin1(theme), section,
                                   app->navigation().isCurrent(section) ? QStringLiteral(" (current)") : QString())
                              .arg(seen)
                              .arg(strongest, 0, 'f', 2);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
}
