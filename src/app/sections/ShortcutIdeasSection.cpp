/*
 * Shows the ready-made ideas and stores the one that is picked. The page emits addRequested, the
 * handler writes through addShortcutIdea, and the resulting message reaches the application notice
 * through sayOnceWritten.
 */
#include "app/sections/ShortcutIdeasSection.h"

#include "app/AppContext.h"
#include "app/pages/ShortcutIdeas.h"
#include "app/pages/ShortcutIdeasPage.h"
#include "core/DB.h"
#include "core/SayOnceWritten.h"
#include "trigger/TriggerContext.h"

namespace nubo {

SectionInfo ShortcutIdeasSection::info() const {
    return {QStringLiteral("Shortcut ideas"), QStringLiteral("sparkles"),
            SectionHero{QStringLiteral("GET INSPIRED"), QStringLiteral("Shortcut ideas"),
                        QStringLiteral("Ready-to-use starting points you can personalize."),
                        QStringLiteral("lightbulb.fill"), QColor::fromRgbF(0.31f, 0.14f, 0.73f),
                        QColor::fromRgbF(0.74f, 0.20f, 0.72f)}};
}

QWidget* ShortcutIdeasSection::createPage(AppContext& app, QWidget* parent) {
    auto* page = new ShortcutIdeasPage(shortcutIdeas(), parent);
    QObject::connect(page, &ShortcutIdeasPage::addRequested, page, [&app](const Clip& idea) {
        // "Added" only once the idea is on disk; a refusal writes nothing and is said at once.
        const FileQueue::Mark before = app.db().writeMark();
        // The mark comes before the add because it is the point against which sayOnceWritten tells
        // a queued write from a refusal; taken afterwards, it would already include the new write.
        const QString said = addShortcutIdea(app.db(), idea);
        sayOnceWritten(app.db(), before, &app.state(), said, [&app](const QString& text) { app.setNotice(text); });
    });
    return page;
}

}  // namespace nubo
