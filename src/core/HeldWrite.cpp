#include "core/HeldWrite.h"

#include <QList>

namespace nubo {

namespace {

// Never destroyed: exit() may write the held values after the statics are gone.
QList<HeldWrite*>& registered() {
    static auto* const list = new QList<HeldWrite*>;
    return *list;
}

}  // namespace

HeldWrite::HeldWrite(std::function<void()> write) : m_write(std::move(write)) { registered().append(this); }

HeldWrite::~HeldWrite() { registered().removeOne(this); }

void HeldWrite::writeAll() {
    // A write may end the life of another held value: only the ones still there are asked.
    const QList<HeldWrite*> now = registered();
    for (HeldWrite* held : now)
        if (registered().contains(held)) held->m_write();
}

}  // namespace nubo
