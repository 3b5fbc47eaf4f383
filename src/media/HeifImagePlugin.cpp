// The plugin is linked into the program, so moc must emit its static form.
#define QT_STATICPLUGIN

#include "media/HeifImagePlugin.h"

#include "media/HeifImageHandler.h"

#include <QtPlugin>

namespace nubo {

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    const QByteArray name = format.toLower();
    if (name == "heic" || name == "heif") return CanRead;
    if (!format.isEmpty() || !device || !device->isOpen()) return {};
    return HeifImageHandler::canRead(device) ? CanRead : Capabilities{};
}

QImageIOHandler* HeifImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new HeifImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("heic") : format);
    return handler;
}

}  // namespace nubo

#include "moc_HeifImagePlugin.cpp"

// Registered when the program starts: every QImageReader finds it.
Q_IMPORT_PLUGIN(HeifImagePlugin)
