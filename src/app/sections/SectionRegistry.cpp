/*
 * Holds the sections in sidebar order and builds the page for a section name. Lookups by name go
 * through find, so an unknown name gets the fallback symbol, a scrolling workspace and a
 * placeholder page. createPage nests its parts from the outside in: the permission card column if
 * the name calls for one, then the hero if there is one, then the section's own body. Each layer
 * is the parent of the next, so deleting the outermost widget deletes the rest.
 */
#include "app/sections/SectionRegistry.h"

#include "app/AppContext.h"
#include "app/KeyboardAccess.h"
#include "app/KeyboardPermissionCard.h"
#include "app/SectionPlaceholder.h"
#include "trigger/TriggerContext.h"
#include "ui/SectionPage.h"

#include <QVBoxLayout>

namespace nubo {

SectionRegistry::SectionRegistry() : m_sections(allSections()) {}

// Built on the first call; allSections runs once even if several threads call.
const SectionRegistry& SectionRegistry::shared() {
    static const SectionRegistry registry;
    return registry;
}

QStringList SectionRegistry::names() const {
    QStringList list;
    for (const auto& section : m_sections) list.append(section->info().name);
    return list;
}

// A linear search that asks section after section for its info; with duplicate names the first in
// sidebar order wins.
Section* SectionRegistry::find(const QString& name) const {
    for (const auto& section : m_sections)
        if (section->info().name == name) return section.get();
    return nullptr;
}

QString SectionRegistry::symbol(const QString& name) const {
    const Section* section = find(name);
    return section ? section->info().symbol : fallbackSymbol;
}

bool SectionRegistry::scrolls(const QString& name) const {
    const Section* section = find(name);
    return !section || section->info().scrolls;
}

// These must equal the names from info() letter for letter; a renamed section loses its card
// without an error.
const QStringList& SectionRegistry::permissionCardSections() {
    static const QStringList names{QStringLiteral("My shortcuts"), QStringLiteral("Shortcut ideas"),
                                   QStringLiteral("Settings"), QStringLiteral("Apps & links"),
                                   QStringLiteral("Nubo Studio")};
    return names;
}

namespace {

QWidget* sectionPage(Section* section, const QString& name, AppContext& app, QWidget* parent) {
    if (!section) return new SectionPlaceholder(name, parent);
    const SectionInfo info = section->info();
    if (!info.hero) return section->createPage(app, parent);
    auto* page = new SectionPage(*info.hero, parent);
    page->setBody(section->createPage(app, page));
    return page;
}

// The card above the page, shown and hidden as keyboard access changes.
QWidget* withPermissionCard(AppContext& app, const std::function<QWidget*(QWidget*)>& page, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("permissionCardColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SectionPage::spacing);
    auto* card = new KeyboardPermissionCard(column);
    KeyboardAccess& access = app.keyboardAccess();
    // The signal reports changes, so the present state has to be set here first.
    card->setVisible(!access.slashReady());
    QObject::connect(&access, &KeyboardAccess::slashReadyChanged, card, [card](bool ready) { card->setVisible(!ready); });
    TriggerContext* state = &app.state();
    QObject::connect(card, &KeyboardPermissionCard::setupRequested, state, &TriggerContext::permissionSetupRequested);
    layout->addWidget(card);
    layout->addWidget(page(column), 1);
    return column;
}

}  // namespace

QWidget* SectionRegistry::createPage(const QString& name, AppContext& app, QWidget* parent) const {
    Section* section = find(name);
    if (!permissionCardSections().contains(name)) return sectionPage(section, name, app, parent);
    // Capturing by reference works because withPermissionCard calls the function before it
    // returns; keeping it for later would leave the references dangling.
    return withPermissionCard(
        app, [&](QWidget* column) { return sectionPage(section, name, app, column); }, parent);
}

}  // namespace nubo
