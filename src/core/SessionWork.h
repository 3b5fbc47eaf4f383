#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

// The work a user started that belongs to the signed-in session rather than to
// the page that started it: a resize batch, a cut, a copy into the profile.
// Each piece is a QObject made as a child of this one, so it runs on after its
// page goes (a tool or section change) and still delivers; the page only
// watches it while it is there, and a piece whose page has gone tells its
// outcome on the notice line. A sign-out stops every piece on the window's
// thread without waiting for a worker: what a piece wrote and did not hand on
// goes once its worker ends, nothing reaches the next account, and the
// sign-out names what was not saved. Lives as long as the application context.
class SessionWork : public QObject {
    Q_OBJECT
public:
    // Stops its piece at once and says what that leaves unsaved, a sentence
    // such as "The Media Resizer's batch of 6 images was not saved." (empty
    // when nothing was lost). It must not wait for a worker: the piece ends
    // (and deletes itself) once its worker has stopped.
    using Stop = std::function<QString()>;

    explicit SessionWork(QObject* parent = nullptr);

    // Takes `piece` for the session (it becomes this object's child) until it
    // is deleted, usually by itself once its work is handed on.
    void add(QObject* piece, Stop stop);
    // Pieces still running.
    qsizetype running() const;

    // A piece's outcome for the notice line (a piece whose page has gone).
    void tell(const QString& text) { emit notice(text); }

    // The sign-out: stops every piece and returns what each left unsaved, in
    // the order they were started.
    QStringList stopAll();

signals:
    void notice(const QString& text);

private:
    struct Piece {
        QPointer<QObject> object;
        Stop stop;
    };
    void forgetGone();

    QList<Piece> m_pieces;
};

}  // namespace nubo
