#pragma once

#include "ui/FileChooser.h"

#include <QStringList>

namespace nubo::test {

// Answers every open panel with the files a test chose, and remembers the titles asked.
struct FakeFilePicker : FileChooser {
    QStringList answer;
    QStringList titles;

    QString openFile(const QString& title, const QString&, const QString&) override {
        titles.append(title);
        return answer.value(0);
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString& title, const QString&, const QString&) override {
        titles.append(title);
        return answer;
    }
};

}  // namespace nubo::test
