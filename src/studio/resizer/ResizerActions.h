#pragma once

#include "core/Clip.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

// What the resizer takes from the studio page: its ways to store results.
struct ResizerActions {
    // Stores a new shortcut; false when the store refused it (a taken code).
    std::function<bool(const Clip&)> saveClip;
    // Gives the stored shortcut with this id these files.
    std::function<void(const Clip&, const QStringList&)> replaceMedia;
    // Copies the shortcut's files to the Desktop off the window's thread; once
    // they landed, `landed` hears whether every one is there, while `context` lives.
    std::function<void(const Clip&, QObject* context, std::function<void(bool complete, const QStringList& names)> landed)> exportToDesktop;
    // Every stored code, hidden collections included, so new codes are really free.
    std::function<QStringList()> storedKeys;
    // Where exportToDesktop puts the copies, so the preview can show them once
    // the resized files they came from are gone.
    QString desktopFolder;
};

}  // namespace nubo
