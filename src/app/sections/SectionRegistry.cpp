#include "app/sections/SectionRegistry.h"

#include "app/SectionPlaceholder.h"
#include "ui/SectionPage.h"

namespace nubo {

SectionRegistry::SectionRegistry() : m_sections(allSections()) {}

const SectionRegistry& SectionRegistry::shared() {
    static const SectionRegistry registry;
    return registry;
}

QStringList SectionRegistry::names() const {
    QStringList list;
    for (const auto& section : m_sections) list.append(section->info().name);
    return list;
}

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

QWidget* SectionRegistry::createPage(const QString& name, AppContext& app, QWidget* parent) const {
    Section* section = find(name);
    if (!section) return new SectionPlaceholder(name, parent);
    const SectionInfo info = section->info();
    if (!info.hero) return section->createPage(app, parent);
    auto* page = new SectionPage(*info.hero, parent);
    page->setBody(section->createPage(app, page));
    return page;
}

}  // namespace nubo
