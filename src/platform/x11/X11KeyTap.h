#pragma once

#include "platform/KeyTap.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

struct _XDisplay;
class QSocketNotifier;

namespace nubo {

class SyntheticKeyLedger;
class X11KeyDecoder;

// The global key observer on X11. The RECORD extension copies every key press
// of every client to a data connection that a thread of its own reads; the raw
// events go to the main thread in order, where they are decoded with the
// current keyboard map and reported through keyPressed. Presses that our own
// XTest injection produced (noted in the ledger) are not reported.
class X11KeyTap : public KeyTap {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    // A key press as the recording thread saw it.
    struct RecordedKey {
        std::array<unsigned char, 32> wire{};
        Clock::time_point seenAt;
    };

    explicit X11KeyTap(std::shared_ptr<SyntheticKeyLedger> ledger = {}, QObject* parent = nullptr);
    ~X11KeyTap() override;

    KeyboardReadiness readiness() const override;
    bool install() override;
    bool isInstalled() const override { return m_thread.joinable(); }
    void setGrabsActive(bool active) override;
    bool grabsActive() const override { return m_grabsActive; }

    // The main-thread half of the observer: drop our own keys, decode, report.
    void deliverRecordedKey(const RecordedKey& key);

private:
    bool openMainConnection();
    void drainMainConnection();
    void stopRecording();
    void recordLoop();

    std::shared_ptr<SyntheticKeyLedger> m_ledger;
    _XDisplay* m_display = nullptr;          // grabs and decoding, main thread
    _XDisplay* m_controlDisplay = nullptr;   // creates and ends the RECORD context
    _XDisplay* m_dataDisplay = nullptr;      // receives recorded keys, record thread only
    unsigned long m_context = 0;
    std::unique_ptr<X11KeyDecoder> m_decoder;
    QSocketNotifier* m_notifier = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;
    bool m_grabsActive = false;
};

}  // namespace nubo
