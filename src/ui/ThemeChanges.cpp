/*
 * Restyles the running application when its theme changes. followTheme runs a callback once and
 * stores it in a ThemeFollower child of the widget; applyThemeToApplication sets the palette, sets
 * the style sheets again, then finds those children and runs their callbacks. setThemedSymbol
 * builds on followTheme and keeps its symbol in a dynamic property of the button.
 */
#include "ui/ThemeChanges.h"

#include "ui/SymbolIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace nubo {

namespace {

// Lives as a child of the view it restyles, so it goes when the view goes.
class ThemeFollower final : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void(const Theme&)> restyle)
        : QObject(widget), m_restyle(std::move(restyle)) {}
    void restyle(const Theme& theme) const { m_restyle(theme); }

private:
    std::function<void(const Theme&)> m_restyle;
};

// Lets the caller skip nested sheets: setting the outermost one again already polishes what lies
// under it.
bool hasStyledAncestor(const QWidget* widget) {
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (!parent->styleSheet().isEmpty()) return true;
    return false;
}

const char* const themedSymbolProperty = "nuboThemedSymbol";

}  // namespace

void applyThemeToApplication(const Theme& theme) {
    QApplication::setPalette(theme.windowPalette());
    // Setting a sheet again polishes the widget and everything under it anew.
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->styleSheet().isEmpty() && !hasStyledAncestor(widget)) widget->setStyleSheet(widget->styleSheet());
    // A restyle may build or remove views that follow the theme too: collect first.
    std::vector<QPointer<QObject>> found;
    for (QWidget* widget : QApplication::allWidgets())
        for (QObject* child : widget->children())
            if (dynamic_cast<ThemeFollower*>(child)) found.emplace_back(child);
    // A restyle may delete a follower collected earlier; its QPointer is null by then and is
    // passed over.
    for (const QPointer<QObject>& follower : found)
        if (follower) static_cast<ThemeFollower*>(follower.data())->restyle(theme);
}

void followTheme(QWidget* widget, std::function<void(const Theme&)> restyle) {
    restyle(Theme::current());
    new ThemeFollower(widget, std::move(restyle));
}

void setThemedSymbol(QAbstractButton* button, const QString& name, Theme::Role role, int pixelSize) {
    // A valid property means an earlier call has already added a follower, so a second one is not
    // stacked on the button.
    const bool following = button->property(themedSymbolProperty).isValid();
    button->setProperty(themedSymbolProperty,
                        QStringList{name, QString::number(int(role)), QString::number(pixelSize)});
    // Reads the property at each run instead of capturing the symbol, so the follower made by the
    // first call draws what a later call has set.
    const auto draw = [button](const Theme& theme) {
        const QStringList symbol = button->property(themedSymbolProperty).toStringList();
        button->setIcon(symbolIcon(symbol.at(0), theme.color(Theme::Role(symbol.at(1).toInt())), symbol.at(2).toInt()));
    };
    if (following) draw(Theme::current());
    else followTheme(button, draw);
}

}  // namespace nubo
