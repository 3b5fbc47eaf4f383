#pragma once

// A new home's first start of the media framework, held: no plugin cache, so
// the start scans the plugins, and the scan waits until the test lets it go.
// GStreamer scans in a helper program named by GST_PLUGIN_SCANNER; ours waits
// for a file, then runs the real one. Made before anything in the process
// starts the framework: each case runs in a process of its own under CTest.

#include "support/TestTime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace nubo::test {

class HeldMediaStart {
public:
    HeldMediaStart() {
        QProcess pkgConfig;
        pkgConfig.start(QStringLiteral("pkg-config"), {QStringLiteral("--variable=pluginscannerdir"), QStringLiteral("gstreamer-1.0")});
        pkgConfig.waitForFinished(scaledMs(10000));
        const QString scanner = QString::fromUtf8(pkgConfig.readAllStandardOutput()).trimmed() + QStringLiteral("/gst-plugin-scanner");
        if (!QFile::exists(scanner)) return;
        // Polled as a test waits, with a scaled deadline; past it the scan goes on
        // and says that it gave up, so a window that waited for it fails instead of hanging.
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "n=0\n"
                                   "while [ ! -e '%1' ] && [ -d '%5' ]; do\n"
                                   "  n=$((n + 1))\n"
                                   "  if [ $n -gt %2 ]; then touch '%3'; break; fi\n"
                                   "  sleep 0.05\n"
                                   "done\n"
                                   "exec '%4' \"$@\"\n")
                                   .arg(gatePath(), QString::number(scaledMs(15000) / 50), gaveUpPath(), scanner, m_dir.path());
        QFile file(m_dir.filePath(QStringLiteral("scanner")));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0) return;
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        qputenv("GST_REGISTRY", m_dir.filePath(QStringLiteral("registry.bin")).toUtf8());
        qputenv("GST_PLUGIN_SCANNER", file.fileName().toUtf8());
        m_held = true;
    }
    // The scan goes on at the end of the case in any event (its folder gone), so no helper outlives it waiting.
    ~HeldMediaStart() { letGo(); }

    bool held() const { return m_held; }
    void letGo() {
        QFile gate(gatePath());
        gate.open(QIODevice::WriteOnly);
    }
    // The scan stopped waiting before it was let go: something waited for it on the test's thread.
    bool gaveUp() const { return QFile::exists(gaveUpPath()); }

private:
    QString gatePath() const { return m_dir.filePath(QStringLiteral("scan may go")); }
    QString gaveUpPath() const { return m_dir.filePath(QStringLiteral("scan gave up")); }

    QTemporaryDir m_dir;
    bool m_held = false;
};

}  // namespace nubo::test
