#pragma once

#include "ui/ShareMenu.h"

#include <QStringList>

namespace nubo::test {

// Keeps the files it was asked to share instead of showing a menu.
struct RecordingShareMenu : ShareMenu {
    QStringList shared;
    void share(const QString& file) override { shared.append(file); }
};

}  // namespace nubo::test
