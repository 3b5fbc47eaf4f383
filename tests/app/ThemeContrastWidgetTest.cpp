#include "app/SidebarModel.h"
#include "app/WexaRegistrationView.h"
#include "core/WexaAccountStore.h"
#include "support/TestApplication.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace nubo;

namespace {

double channel(double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `ink` as it lands on `background` when it is partly transparent.
QColor over(const QColor& ink, const QColor& background) {
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                            float(ink.greenF() * a + background.greenF() * (1 - a)),
                            float(ink.blueF() * a + background.blueF() * (1 - a)));
}

// The colour most pixels of `area` have: what a label or a button sits on.
QColor backgroundIn(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) best = it.key(), most = it.value();
    return QColor::fromRgb(best);
}

// The ink of a symbol icon: its most opaque pixel.
QColor iconInk(const QIcon& icon, const QSize& size) {
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int alpha = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > alpha) alpha = qAlpha(image.pixel(x, y)), ink = image.pixelColor(x, y);
    return ink;
}

bool isSymbolText(const QLabel* label) { return label->font().family() == symbolFont(12).family(); }

const QRegularExpression otherNames(QStringLiteral("wexa|zindle|kivo"), QRegularExpression::CaseInsensitiveOption);

class ThemeContrast : public ::testing::Test, protected test::TestApplication {
protected:
    void SetUp() override {
        view->resize(1280, 1500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void setTheme(const char* name) {
        defaults.setString(QStringLiteral("nuboTheme"), QString::fromLatin1(name));
        QCoreApplication::processEvents();
    }

    // Every visible label reads at 4.5:1 against what it is drawn on, every
    // symbol (a glyph label or a button's icon) at 3:1, and none names the
    // product otherwise than "Nubo".
    void expectReadable(const std::string& where) {
        view->layout()->activate();
        QCoreApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const auto placeOf = [this](QWidget* widget) {
            QRect area = widget->visibleRegion().boundingRect();
            return area.translated(widget->mapTo(view.get(), QPoint(0, 0)));
        };
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(view.get()) || !label->isEnabled() || label->text().isEmpty()) continue;
            EXPECT_FALSE(label->text().contains(otherNames)) << where << ": " << label->text().toStdString();
            const QRect area = placeOf(label);
            if (area.width() < 4 || area.height() < 4) continue;
            const bool symbol = isSymbolText(label);
            if (!symbol && !label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]")))) continue;
            const QColor background = backgroundIn(shot, area);
            const QColor ink = over(label->palette().color(label->foregroundRole()), background);
            EXPECT_GE(contrast(ink, background), symbol ? 3.0 : 4.5)
                << where << ": \"" << label->text().left(60).toStdString() << "\" " << ink.name().toStdString()
                << " on " << background.name().toStdString();
        }
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(view.get()) || !button->isEnabled()) continue;
            for (const QString& text : {button->text(), button->toolTip(), button->accessibleName()})
                EXPECT_FALSE(text.contains(otherNames)) << where << ": " << text.toStdString();
            if (button->icon().isNull()) continue;
            const QRect area = placeOf(button);
            if (area.width() < 4 || area.height() < 4) continue;
            const QColor background = backgroundIn(shot, area);
            const QColor ink = iconInk(button->icon(), button->iconSize());
            EXPECT_GE(contrast(over(ink, background), background), 3.0)
                << where << ": icon of \"" << button->accessibleName().toStdString() << "\" "
                << ink.name().toStdString() << " on " << background.name().toStdString();
        }
    }
};

}  // namespace

// A page built in one theme and shown after a switch to the other reads as
// well as one built in it: nothing keeps the colours of the theme it was built in.
TEST_F(ThemeContrast, EverySectionReadsInBothThemesAfterASwitch) {
    signIn();
    for (const QString& section : SidebarModel::sections()) {
        const std::string name = section.toStdString();
        app->navigation().setSection(section);
        setTheme("Light");
        expectReadable(name + " (light)");
        setTheme("Dark");
        expectReadable(name + " (light, then dark)");
        setTheme("Light");
        expectReadable(name + " (dark, then light)");
    }
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Nubo"));
}

// The sign-in screen built in light and shown again after a sign-out in dark.
TEST_F(ThemeContrast, TheSignInScreenReadsAfterASignOutInTheDark) {
    expectReadable("sign-in (light)");
    signIn();
    setTheme("Dark");
    app->account().signOut();
    ASSERT_TRUE(view->findChild<WexaRegistrationView*>()->isVisible());
    expectReadable("sign-in after a sign-out (dark)");
}
