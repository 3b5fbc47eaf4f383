#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace nubo::test {

// One of the cutter's helper programs (ffmpeg, ffprobe) stood in for by a
// script first in PATH while this lives; the cutter looks the program up at
// each start, and so do the children this test program starts. The script
// notes each start, then runs the real program. A test holds the real
// program in the middle of its work by swapping the regular file it gave the
// cutter for a named pipe it feeds itself: the cutter hands over only regular
// files, and the program waits on the pipe as on a slow disk.
class HelperStandIn {
public:
    explicit HelperStandIn(const QString& program)
        : m_real(QStandardPaths::findExecutable(program)), m_script(m_dir.filePath(program)),
          m_path(qgetenv("PATH")) {
        write();
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~HelperStandIn() { qputenv("PATH", m_path); }
    HelperStandIn(const HelperStandIn&) = delete;
    HelperStandIn& operator=(const HelperStandIn&) = delete;

    // Whether the real program was found and the script is in place.
    bool ready() const { return !m_real.isEmpty() && m_written; }

    // From now on the real program reads `read` where it was given `given`.
    void swapSource(const QString& given, const QString& read) {
        m_given = given;
        m_read = read;
        write();
    }
    // From now on a start is only noted, and fails.
    void failEachStart() {
        m_fails = true;
        write();
    }
    // The arguments of each start so far, one line each.
    QStringList starts() const {
        QFile file(m_dir.filePath(QStringLiteral("starts")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    static QByteArray quoted(const QString& text) {
        return '\'' + QFile::encodeName(text).replace('\'', "'\\''") + '\'';
    }

    void write() {
        QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + quoted(m_dir.filePath(QStringLiteral("starts"))) + '\n';
        if (m_fails) {
            script += "exit 1\n";
        } else {
            if (!m_given.isEmpty())
                script += "for argument do\n"
                          "    shift\n"
                          "    [ \"$argument\" = " + quoted(QStringLiteral("file:") + m_given) + " ] && argument=" +
                          quoted(QStringLiteral("file:") + m_read) + "\n"
                          "    set -- \"$@\" \"$argument\"\n"
                          "done\n";
            script += "exec " + quoted(m_real) + " \"$@\"\n";
        }
        QFile file(m_script);
        m_written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(script) == script.size();
        file.close();
        m_written = m_written && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    const QString m_real;
    const QString m_script;
    const QByteArray m_path;
    QString m_given;
    QString m_read;
    bool m_fails = false;
    bool m_written = false;
};

}  // namespace nubo::test
