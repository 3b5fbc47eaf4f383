#pragma once

#include "core/Clip.h"
#include "core/SayOnceWritten.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace nubo {

class Defaults;
class FileChooser;
class SessionWork;

// What the host did with a generated output: the code it stored it under (the
// host may have changed it), or "" when nothing was stored (the host says why);
// and, for a stored one, its write, so that "saved" waits for it.
struct SavedOutput {
    QString code;
    WhenWritten whenWritten;
};

// What the editor of one builder app needs from the page that shows it.
struct BuilderEditorHost {
    Defaults* defaults = nullptr;                   // null: Defaults::shared()
    std::function<QList<Clip>()> clips;             // the signed-in profile's shortcuts
    QString attachmentDirectory;                    // where copied icons and covers go
    std::function<QStringList()> actions;           // every builder app, by name
    std::function<void(const QString&)> onSelectAction;    // show another app
    std::function<void(const QString&)> onCreateAction;    // list a created app and show it
    std::function<void()> onOpenCollectionBuilder;
    std::function<void(const QStringList&)> onEnsureCollections;   // create missing collections
    // Saves a generated output.
    std::function<SavedOutput(const Clip&)> onSave;
    FileChooser* fileChooser = nullptr;             // null: the desktop's dialogs
    // Where a copied icon or cover runs on after the editor goes (a section or
    // app change) and tells its outcome; null: it goes with the editor.
    SessionWork* work = nullptr;
};

// The editor of `appName`; it loads the app's settings when it first shows.
QWidget* createBuilderEditor(const BuilderEditorHost& host, const QString& appName, QWidget* parent);

}  // namespace nubo
