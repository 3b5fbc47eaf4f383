#include "core/SessionWork.h"

#include <algorithm>
#include <utility>

namespace nubo {

SessionWork::SessionWork(QObject* parent) : QObject(parent) {}

void SessionWork::add(QObject* piece, Stop stop) {
    forgetGone();
    piece->setParent(this);
    m_pieces.append({piece, std::move(stop)});
}

qsizetype SessionWork::running() const {
    return std::count_if(m_pieces.cbegin(), m_pieces.cend(), [](const Piece& piece) { return !piece.object.isNull(); });
}

QStringList SessionWork::stopAll() {
    forgetGone();
    QStringList unsaved;
    // A stop may end its piece at once (and so change the list): work on a copy.
    const QList<Piece> pieces = std::exchange(m_pieces, {});
    for (const Piece& piece : pieces) {
        if (piece.object.isNull() || !piece.stop) continue;
        if (const QString said = piece.stop(); !said.isEmpty()) unsaved.append(said);
    }
    return unsaved;
}

void SessionWork::forgetGone() {
    m_pieces.removeIf([](const Piece& piece) { return piece.object.isNull(); });
}

}  // namespace nubo
