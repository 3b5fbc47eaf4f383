/*
 * Stands in for the microphone in tests: the test and every source share one ledger, whose answer
 * is read at each opening and whose counts outlive the sources.
 */
#pragma once

#include "speech/AudioSource.h"

#include <memory>

namespace nubo::test {

// An audio input that opens as told and records what was done to it.
struct AudioLedger {
    AudioSource::Opened answer;
    int opened = 0;
    int closed = 0;
    int alive = 0;
    AudioSource* current = nullptr;
};

class FakeAudioSource final : public AudioSource {
public:
    explicit FakeAudioSource(std::shared_ptr<AudioLedger> ledger) : m_ledger(std::move(ledger)) {
        ++m_ledger->alive;
        m_ledger->current = this;
    }
    ~FakeAudioSource() override {
        --m_ledger->alive;
        // If a newer source was made before this one died, the pointer already names the newer one
        // and must be left alone.
        if (m_ledger->current == this) m_ledger->current = nullptr;
    }
    Opened open() override {
        ++m_ledger->opened;
        return m_ledger->answer;
    }
    void close() override { ++m_ledger->closed; }
    void breakDown(const QString& reason) { emit failed(reason); }

private:
    std::shared_ptr<AudioLedger> m_ledger;
};

inline AudioSourceFactory fakeAudio(const std::shared_ptr<AudioLedger>& ledger) {
    return [ledger] { return std::make_unique<FakeAudioSource>(ledger); };
}

}  // namespace nubo::test
