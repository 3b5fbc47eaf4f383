/*
 * Builds a placeholder page from nothing but the section's stored name.
 */
#include "app/sections/PlaceholderSection.h"

#include "app/SectionPlaceholder.h"

namespace nubo {

QWidget* PlaceholderSection::createPage(AppContext&, QWidget* parent) {
    return new SectionPlaceholder(m_info.name, parent);
}

}  // namespace nubo
