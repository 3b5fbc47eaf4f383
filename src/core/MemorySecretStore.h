#pragma once

#include "core/SecretStore.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace nubo {

// An in-memory keyring for tests; `failing` makes every call an error. While
// held, every call waits for release(), like a keyring showing its unlock
// prompt (counted in `prompts`); cancel() ends the waiting calls with an error,
// as a cancelled prompt does, and the keyring stays held for the next call;
// dismissCalls() ends the waiting calls and every later one with an error.
class MemorySecretStore : public SecretStore {
public:
    QHash<QString, QByteArray> items;
    bool failing = false;
    std::atomic<int> reads = 0;
    // Calls that are waiting for release() right now, and all that ever did.
    std::atomic<int> waiting = 0;
    std::atomic<int> prompts = 0;

    void hold() {
        std::lock_guard lock(m_gateLock);
        m_held = true;
    }
    void release() {
        {
            std::lock_guard lock(m_gateLock);
            m_held = false;
        }
        m_gate.notify_all();
    }

    void cancel() {
        {
            std::lock_guard lock(m_gateLock);
            ++m_cancels;
        }
        m_gate.notify_all();
    }

    void dismissCalls() override {
        {
            std::lock_guard lock(m_gateLock);
            m_dismissed = true;
        }
        m_gate.notify_all();
    }

    Read read(const QString& account) override {
        if (!passGate()) return {Status::Error, {}};
        ++reads;
        if (failing) return {Status::Error, {}};
        const auto it = items.constFind(account);
        if (it == items.constEnd()) return {Status::NotFound, {}};
        return {Status::Ok, *it};
    }
    Status write(const QString& account, const QByteArray& data) override {
        if (!passGate()) return Status::Error;
        if (failing) return Status::Error;
        items.insert(account, data);
        return Status::Ok;
    }
    Status remove(const QString& account) override {
        if (!passGate()) return Status::Error;
        if (failing) return Status::Error;
        return items.remove(account) ? Status::Ok : Status::NotFound;
    }

private:
    // False when the call was dismissed or cancelled.
    bool passGate() {
        std::unique_lock lock(m_gateLock);
        if (m_held && !m_dismissed) {
            const int cancels = m_cancels;
            ++waiting;
            ++prompts;
            m_gate.wait(lock, [&] { return !m_held || m_dismissed || m_cancels != cancels; });
            --waiting;
            if (m_cancels != cancels) return false;
        }
        return !m_dismissed;
    }

    std::mutex m_gateLock;
    std::condition_variable m_gate;
    bool m_held = false;
    bool m_dismissed = false;
    int m_cancels = 0;
};

}  // namespace nubo
