#pragma once

#include "support/TestTime.h"
#include "trigger/Delays.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace nubo {

// Runs every wait of the trigger road on the next turn of the main loop, in
// the order asked, and remembers the waits asked for.
class InstantDelays : public Delays {
public:
    QList<int> waits;

    ~InstantDelays() override { *m_alive = false; }

    void after(int ms, const QObject* context, std::function<void()> work) override {
        waits << ms;
        ++*m_pending;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [alive = m_alive, pending = m_pending, guard = QPointer<const QObject>(context),
                            hadContext = context != nullptr, work = std::move(work)] {
                               --*pending;
                               if (!*alive || (hadContext && !guard)) return;
                               work();
                           });
    }

    // Runs the waits due, and those they start in turn, until none is left.
    bool settle(int timeoutMs = 2000) {
        return nubo::test::waitFor([this] { return *m_pending == 0; }, timeoutMs);
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<int> m_pending = std::make_shared<int>(0);
};

}  // namespace nubo
