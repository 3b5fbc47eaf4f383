#pragma once

#include "platform/linux/SystemIconFiles.h"
#include "support/TestTime.h"

#include <QIcon>
#include <QObject>
#include <QStringList>

namespace nubo::test {

// Waits until every icon lookup asked so far has answered the window: they
// answer in turn, so an answer to one asked now comes after theirs.
inline bool iconLookupsSettled() {
    static int asked = 0;
    QObject receiver;
    bool answered = false;
    // A name never asked before: never answered before it is looked up.
    findSystemIconFiles(&receiver, {QStringLiteral("nubo-settled-%1").arg(++asked)}, 48,
                        [&](const QStringList&) { answered = true; });
    return waitFor([&] { return answered; });
}

// The current icon theme for a test, searched by the lookup alone: Qt's own
// icon loader reads a theme's index on the window's thread, so it is given
// nowhere to look meanwhile.
class ScopedIconTheme {
public:
    explicit ScopedIconTheme(const QString& name) {
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(name);
    }
    ~ScopedIconTheme() {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_paths);
    }
    ScopedIconTheme(const ScopedIconTheme&) = delete;
    ScopedIconTheme& operator=(const ScopedIconTheme&) = delete;

private:
    const QString m_name = QIcon::themeName();
    const QStringList m_paths = QIcon::themeSearchPaths();
};

}  // namespace nubo::test
