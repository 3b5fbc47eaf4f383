/*
 * Describes the API configuration entry and builds its page, which takes nothing from the app
 * context, only a parent.
 */
#include "app/sections/APIConfigurationSection.h"

#include "ai/APIConfigurationView.h"

namespace nubo {

SectionInfo APIConfigurationSection::info() const {
    return {QStringLiteral("API configuration"), QStringLiteral("key.horizontal"), std::nullopt};
}

QWidget* APIConfigurationSection::createPage(AppContext&, QWidget* parent) { return new APIConfigurationView(parent); }

}  // namespace nubo
