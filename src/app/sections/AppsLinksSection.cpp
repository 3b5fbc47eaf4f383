/*
 * Describes the "Apps & links" entry with its banner and builds the page of links. Choosing a link
 * opens a tab at once, while the request to show the browser waits for the next turn of the event
 * loop.
 */
#include "app/sections/AppsLinksSection.h"

#include "app/AppContext.h"
#include "apps/links/AppsLinksView.h"
#include "trigger/TriggerContext.h"
#include "browser/WexaBrowserTabs.h"

#include <QPointer>
#include <QTimer>

namespace nubo {

SectionInfo AppsLinksSection::info() const {
    return {QStringLiteral("Apps & links"), QStringLiteral("square.grid.3x3"),
            SectionHero{QStringLiteral("YOUR DIGITAL SHORTCUTS"), QStringLiteral("Apps & Links"),
                        QStringLiteral("Your favorite websites and tools, one click away."),
                        QStringLiteral("globe.americas.fill"), QColor::fromRgbF(0.10f, 0.39f, 0.64f),
                        QColor::fromRgbF(0.25f, 0.25f, 0.72f)}};
}

QWidget* AppsLinksSection::createPage(AppContext& app, QWidget* parent) {
    return new AppsLinksView(
        app.appLinks(),
        [&app](const QString& url) {
            // The tab is opened before the request is queued, so it comes first when the browser
            // is shown.
            app.browser().newTab(url);
            // The browser replaces this page, whose button is still handling the click.
            QTimer::singleShot(0, &app.state(), [state = QPointer<TriggerContext>(&app.state())] {
                if (state) emit state->browserRequested();
            });
        },
        parent);
}

}  // namespace nubo
