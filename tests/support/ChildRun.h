#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace nubo::test {

// A long walk runs in a child run of its own test program, so a crash fails
// the test and names where the walk was instead of ending the whole suite.
// The child is this program again on the current test alone, with its job in
// the environment variable `marker`.

// The job handed to this process when it runs as a walk's child, else no value.
inline std::optional<QStringList> childJob(const char* marker) {
    if (!qEnvironmentVariableIsSet(marker)) return std::nullopt;
    return qEnvironmentVariable(marker).split(u'\n');
}

// Starts this program again on the current test alone, as the child that does `job`.
inline void startChild(QProcess& child, const char* marker, const QStringList& job,
                       const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment()) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = base;
    env.insert(QString::fromLatin1(marker), job.join(u'\n'));
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))});
}

// The lines a child wrote to its log, in order.
inline QStringList childLog(const QString& file) {
    QFile log(file);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// Whether the child ran to its end: a normal exit, code 0, and its last line.
inline bool childFinished(const QProcess& child, const QStringList& lines, const QString& last = QStringLiteral("done")) {
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && lines.value(lines.size() - 1) == last;
}

}  // namespace nubo::test
