/*
 * Turns clicks on two buttons into page changes of the workspace and reads the result back from
 * it. The page number lives in the workspace, counted from 0, and no copy is kept here: a click
 * just asks for a neighbouring page, and showState() updates the row when the workspace signals
 * contentChanged or changed.
 */
#include "collections/CollectionPager.h"

#include "collections/CollectionLibraryWorkspace.h"
#include "collections/CollectionLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace nubo {

CollectionPager::CollectionPager(CollectionLibraryWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(QStringLiteral("Previous"), this);
    // Inside a dialog an auto-default button could take Return.
    m_previous->setAutoDefault(false);
    m_page = captionLabel(QString(), this, true, 8.5);
    m_next = new QPushButton(QStringLiteral("Next"), this);
    m_next->setAutoDefault(false);
    row->addWidget(m_previous);
    row->addWidget(m_page);
    row->addWidget(m_next);
    row->addStretch();
    connect(m_previous, &QPushButton::clicked, this,
            [this] { m_workspace.setCollectionPage(m_workspace.collectionPage() - 1); });
    connect(m_next, &QPushButton::clicked, this,
            [this] { m_workspace.setCollectionPage(m_workspace.collectionPage() + 1); });
    connect(&m_workspace, &CollectionLibraryWorkspace::contentChanged, this, &CollectionPager::showState);
    connect(&m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionPager::showState);
    showState();
}

QString CollectionPager::pageText() const { return m_page->text(); }

void CollectionPager::showState() {
    const int length = m_workspace.currentListLength();
    setVisible(!m_workspace.collectionLoading() && length > CollectionLibraryWorkspace::collectionPageSize);
    const int page = m_workspace.collectionPage();
    m_page->setText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(m_workspace.pageCount()));
    m_previous->setEnabled(page > 0);
    // Compared with the list's length: on the second page of a list exactly two pages long, 2 *
    // size < 2 * size is false and the button is disabled.
    m_next->setEnabled((page + 1) * CollectionLibraryWorkspace::collectionPageSize < length);
}

}  // namespace nubo
