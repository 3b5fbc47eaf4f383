#pragma once

#include "core/DB.h"
#include "core/Defaults.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "trigger/TriggerSession.h"
#include "trigger/TriggerContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace nubo::test {

// The main window's state over fakes, with a profile store in a temporary
// folder and a few source files to attach.
struct EditorFixture {
    EditorFixture() {
        window = std::make_unique<TriggerContext>(TriggerContext::Services{defaults, tap, keys, workspace, pasteboard, session});
        db = std::make_unique<DB>(defaults, temp.filePath(QStringLiteral("data")));
        db->setClips({});
        window->db = db.get();
    }

    // Writes `name` with `bytes` into a source folder outside the profile.
    QString sourceFile(const QString& name, const QByteArray& bytes = "data") {
        QDir().mkpath(temp.filePath(QStringLiteral("source")));
        const QString path = temp.filePath(QStringLiteral("source/") + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        return path;
    }

    QString attachments() const { return window->attachmentFolder(); }

    QTemporaryDir temp;
    Defaults defaults;
    FakeKeyTap tap;
    TriggerSession session{tap};
    RecordingKeySender keys;
    FakeWorkspace workspace;
    MemoryPasteboard pasteboard;
    std::unique_ptr<TriggerContext> window;
    std::unique_ptr<DB> db;
};

}  // namespace nubo::test
