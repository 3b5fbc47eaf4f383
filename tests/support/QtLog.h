/*
 * Routes Qt's process-wide message handler into one static list while an object lives, then puts
 * the former handler back.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace nubo::test {

// Collects what Qt logs while it lives.
class QtLog {
public:
    // The list outlives each object, so a new one starts by emptying it.
    QtLog() : m_previous(qInstallMessageHandler(&QtLog::keep)) { lines().clear(); }
    ~QtLog() { qInstallMessageHandler(m_previous); }
    QtLog(const QtLog&) = delete;
    QtLog& operator=(const QtLog&) = delete;

    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    // Static because Qt takes a plain function pointer, which carries no object.
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }
    QtMessageHandler m_previous;
};

}  // namespace nubo::test
