#pragma once

#include "platform/KeySender.h"

#include <QList>

#include <memory>

struct _XDisplay;

namespace nubo {

class SyntheticKeyLedger;

// Synthetic keys through XTest on a connection of its own. Every key-down is
// noted in the ledger first, so the key observer does not report it.
class X11KeySender : public KeySender {
public:
    explicit X11KeySender(std::shared_ptr<SyntheticKeyLedger> ledger = {});
    ~X11KeySender() override;
    X11KeySender(const X11KeySender&) = delete;
    X11KeySender& operator=(const X11KeySender&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    void backspace(int count) override;
    void escape() override;
    void returnKey() override;
    void tab() override;
    void paste(const WindowRef& target) override;
    bool returnOrTabHeld() const override;

private:
    // `times` presses of `keysym` with `modifiers` held, then one flush.
    void sendKey(unsigned long keysym, int times, const QList<unsigned long>& modifiers = {});
    void releaseHeldShift();

    std::shared_ptr<SyntheticKeyLedger> m_ledger;
    _XDisplay* m_display = nullptr;
};

}  // namespace nubo
