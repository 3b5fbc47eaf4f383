#include "app/TrayIcon.h"

#include "app/BrandImage.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace nubo {

namespace {

// Trays draw square icons: the wide brand image sits centred on a clear square.
// Without it, a symbol from the bundled font: an icon theme's file is anyone's
// to replace, and would be decoded here on the window's thread.
QIcon trayImage() {
    const auto image = wexaBrandImage();
    if (!image) return symbolIcon(QStringLiteral("keyboard"), Theme::current().color(Theme::Role::Accent), 64);
    const int side = qMax(image->width(), image->height());
    QPixmap square(side, side);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((side - image->width()) / 2, (side - image->height()) / 2, *image);
    painter.end();
    return QIcon(square);
}

}  // namespace

TrayIcon::TrayIcon(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    m_menu = new QMenu;
    connect(m_menu->addAction(openText), &QAction::triggered, this, &TrayIcon::openRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(quitText), &QAction::triggered, this, &TrayIcon::quitRequested);

    m_icon = new QSystemTrayIcon(trayImage(), this);
    m_icon->setToolTip(QStringLiteral("Nubo"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit openRequested();
    });
    // Shown even when no tray runs yet: the icon appears once a panel starts.
    m_icon->show();
    if (m_window) m_window->installEventFilter(this);
}

TrayIcon::~TrayIcon() {
    // The tray menu has no parent widget (a tray menu must be a top-level); the
    // icon that shows it goes first.
    delete m_icon;
    delete m_menu;
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && !m_told &&
        QSystemTrayIcon::isSystemTrayAvailable() && m_icon->isVisible()) {
        m_told = true;
        m_icon->showMessage(stillRunningTitle, stillRunningText, m_icon->icon());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nubo
