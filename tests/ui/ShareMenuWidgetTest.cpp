#include "ui/FileChooser.h"
#include "ui/ShareMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace nubo;

namespace {

struct AnsweringFileChooser : FileChooser {
    QString answer;
    QString openFile(const QString&, const QString&, const QString&) override { return answer; }
    QString saveFile(const QString&, const QString&, const QString&) override { return answer; }
};

QAction* action(QMenu* menu, const QString& text) {
    for (QAction* item : menu->actions())
        if (item->text() == text) return item;
    return nullptr;
}

}  // namespace

TEST(DesktopShareMenu, OffersTheFileAndCopiesOrSavesIt) {
    QTemporaryDir temp;
    const QString file = QDir(temp.path()).filePath("Wexa-logo-ABCDEF12.zip");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("ZIP");
    }
    std::unique_ptr<QMimeData> copied;
    AnsweringFileChooser files;
    DesktopShareMenu menu([&](QMimeData* data) { copied.reset(data); }, files);

    menu.share(file);
    EXPECT_EQ(menu.sharingPicker(), nullptr) << "no window, no menu";

    QWidget window;
    window.resize(400, 300);
    window.show();
    menu.setWindow(&window);
    menu.share(file);
    ASSERT_NE(menu.sharingPicker(), nullptr);
    QStringList labels;
    for (QAction* item : menu.sharingPicker()->actions()) labels.append(item->text());
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Save package as\u2026"), "Show in folder", "Copy file",
                                   QString::fromUtf8("Email\u2026")}));

    action(menu.sharingPicker(), "Copy file")->trigger();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(file).toEncoded());

    files.answer = QDir(temp.path()).filePath("saved.zip");
    action(menu.sharingPicker(), QString::fromUtf8("Save package as\u2026"))->trigger();
    QFile saved(files.answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "ZIP");
}
