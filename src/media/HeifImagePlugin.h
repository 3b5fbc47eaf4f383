#pragma once

#include <QImageIOPlugin>

namespace nubo {

// Offers HeifImageHandler to Qt's image readers under the formats "heic" and
// "heif", and for any file whose content is HEIF whatever its name. Built into
// the application (a static plugin), so no plugin folder is involved.
class HeifImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "HeifImagePlugin.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace nubo
