#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nubo::test {

// Sets an environment variable (a null value unsets it) and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had;
};

// A temporary system and user application folder, and the environment that
// makes them the only ones a scan reads.
struct XdgApplications {
    QTemporaryDir temp;
    ScopedEnv dataDirs{"XDG_DATA_DIRS", temp.filePath("system").toUtf8()};
    ScopedEnv dataHome{"XDG_DATA_HOME", temp.filePath("home").toUtf8()};

    QString system() const { return temp.filePath("system/applications"); }
    QString user() const { return temp.filePath("home/applications"); }

    static QString write(const QString& folder, const QString& file, const QByteArray& content) {
        const QString path = folder + "/" + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(content);
        return path;
    }
    // A launcher of Type=Application with `lines` added.
    static QString launcher(const QString& folder, const QString& file, const QByteArray& lines) {
        return write(folder, file, "[Desktop Entry]\nType=Application\nExec=true\n" + lines + "\n");
    }
};

}  // namespace nubo::test
