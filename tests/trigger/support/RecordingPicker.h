#pragma once

#include "trigger/PickerHandle.h"

#include <QStringList>

namespace nubo {

// A picker that records what the trigger road asks of it, one readable line
// per call: "show", "hide", "query:<text>", "chooseFirst", "prompt:<payload>:<n>",
// "rewrite:<text>:<n>", "image:<payload>", "forward".
class RecordingPicker : public PickerHandle {
public:
    QStringList calls;
    Callbacks callbacks;
    bool shown = false;
    bool showHiddenOnly = false;

    void show(DB&, Callbacks given) override {
        calls << "show";
        callbacks = std::move(given);
        shown = true;
    }
    void hide() override {
        calls << "hide";
        shown = false;
    }
    bool isShown() const override { return shown; }
    void setQuery(const QString& query) override { calls << "query:" + query; }
    void chooseFirst() override { calls << "chooseFirst"; }
    bool currentShowHiddenOnly() const override { return showHiddenOnly; }
    void enterPromptCommand(const QString& payload, int removeCount) override {
        calls << QStringLiteral("prompt:%1:%2").arg(payload).arg(removeCount);
    }
    void enterRewriteCommand(const QString& text, int removeCount) override {
        calls << QStringLiteral("rewrite:%1:%2").arg(text).arg(removeCount);
    }
    void enterImageCommand(const QString& payload) override { calls << "image:" + payload; }
    void bringForward() override { calls << "forward"; }
};

}  // namespace nubo
