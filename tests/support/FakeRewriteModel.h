#pragma once

// A language model for the clipboard rewrite tests: it records each request
// and answers only when the test says so, so a test can look at the waiting
// state before the answer. Header only, so any test folder can include it.

#include "core/Result.h"
#include "trigger/InlineAICommands.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace nubo::test {

struct FakeRewriteModel {
    QString key = QStringLiteral("sk-test");
    QString unreadable;   // why the key is empty, when the keyring could not give it
    QStringList prompts;
    QList<int> maxTokens;
    std::function<void(Result<QString>)> pending;

    RewriteModel model() {
        return RewriteModel{
            .currentKey = [this] { return key; },
            .generate = [this](const QString& prompt, int tokens, QObject*, std::function<void(Result<QString>)> done) {
                prompts << prompt;
                maxTokens << tokens;
                pending = std::move(done);
            },
            .unreadableKeyText = [this] { return unreadable; }};
    }
    void answer(Result<QString> result) {
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(result));
    }
};

}  // namespace nubo::test
