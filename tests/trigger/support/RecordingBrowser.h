#pragma once

#include "trigger/BrowserHandle.h"

#include <QStringList>

namespace nubo {

// The addresses the trigger road opened in new browser tabs, in order.
class RecordingBrowser : public BrowserHandle {
public:
    QStringList opened;
    void newTab(const QString& url) override { opened << url; }
};

}  // namespace nubo
