#pragma once

#include <QFuture>
#include <QString>

namespace nubo {

// Earlier versions kept the private mode's cookies and site storage under
// the data folder, unencrypted; nothing reads them any more. Removes them in
// the background.
QFuture<void> removeStoredPrivateSiteData(const QString& dataFolder);

}  // namespace nubo
