#pragma once

#include "app/sections/Section.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace nubo {

// The sections in sidebar order. The list itself is built in AllSections.cpp:
// a new subsystem adds one line there.
class SectionRegistry {
public:
    // The symbol of a name outside the list.
    static inline const QString fallbackSymbol = QStringLiteral("lock.shield");

    static const SectionRegistry& shared();

    const std::vector<std::unique_ptr<Section>>& sections() const { return m_sections; }
    QStringList names() const;
    // Exact comparison; null for a name outside the list.
    Section* find(const QString& name) const;
    QString symbol(const QString& name) const;
    bool scrolls(const QString& name) const;

    // The section's page under its hero, or a placeholder for an unknown name.
    QWidget* createPage(const QString& name, AppContext& app, QWidget* parent) const;
    // The pages that open with the keyboard permission card while the picker
    // cannot hear other applications.
    static const QStringList& permissionCardSections();

private:
    SectionRegistry();
    std::vector<std::unique_ptr<Section>> m_sections;
};

// The one list that grows, in sidebar order.
std::vector<std::unique_ptr<Section>> allSections();

}  // namespace nubo
