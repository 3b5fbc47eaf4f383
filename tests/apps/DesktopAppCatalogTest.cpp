#include "apps/desktop/DesktopAppCatalog.h"

#include "trigger/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nubo;

namespace {

struct Env {
    QByteArray name;
    QByteArray old;
    bool had;
    Env(const char* variable, const QByteArray& value) : name(variable), old(qgetenv(variable)), had(qEnvironmentVariableIsSet(variable)) {
        if (value.isNull()) qunsetenv(variable);
        else qputenv(variable, value);
    }
    ~Env() {
        if (had) qputenv(name, old);
        else qunsetenv(name);
    }
};

struct DesktopAppScan : ::testing::Test {
    QTemporaryDir temp;
    QString system() const { return temp.filePath("system/applications"); }
    QString user() const { return temp.filePath("home/applications"); }
    QString write(const QString& folder, const QString& file, const QByteArray& content) {
        const QString path = folder + "/" + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    QString app(const QString& folder, const QString& file, const QByteArray& lines) {
        return write(folder, file, "[Desktop Entry]\nType=Application\nExec=true\n" + lines + "\n");
    }
};

QStringList describe(const QList<DesktopApp>& apps) {
    QStringList out;
    for (const DesktopApp& a : apps) out << a.bundleIdentifier + " | " + a.name;
    return out;
}

}  // namespace

TEST_F(DesktopAppScan, TheScanKeepsOneVisibleApplicationPerIdAndTheUsersCopyWins) {
    app(system(), "org.example.Editor.desktop", "Name=System Editor");
    const QString mine = app(user(), "org.example.Editor.desktop", "Name=My Editor\nIcon=accessories-text-editor");
    app(system(), "masked.desktop", "Name=Masked");
    app(user(), "masked.desktop", "Name=Masked\nNoDisplay=true");   // the user hides a system entry
    app(system(), "gone.desktop", "Name=Gone\nHidden=true");
    write(system(), "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://a.example\n");
    app(system(), "kde/org.kate.desktop", "Name=Kate");                // subfolders give dashed ids
    app(system(), "SHOUT.DESKTOP", "Name=Shout");                      // the suffix in capitals counts
    app(system(), "nameless.desktop", "Comment=no name");              // the stem stands in
    write(system(), "garbage.desktop", "not a launcher at all");       // unreadable: listed under its stem
    app(system(), ".secret.desktop", "Name=Secret");                   // hidden items are skipped
    app(system(), ".cache/inner.desktop", "Name=Inner");
    app(system(), "notes.txt", "Name=Not a launcher");
    QFile::link(system(), system() + "/loop");                          // a linked folder is not entered

    const auto apps = DesktopAppCatalog::discover({system(), temp.filePath("missing"), user()}, "C");
    EXPECT_EQ(describe(apps), (QStringList{"garbage | garbage", "kde-org.kate | Kate", "org.example.Editor | My Editor",
                                           "nameless | nameless", "SHOUT | Shout"}));
    const DesktopApp editor = apps[2];
    EXPECT_EQ(editor.path, mine);
    EXPECT_EQ(editor.icon, "accessories-text-editor");
}

TEST_F(DesktopAppScan, NamesFollowTheLocaleAndSortWithoutRegardToCase) {
    app(system(), "writer.desktop", "Name=Writer\nName[de]=Schreiber\nName[de_AT]=Schreiberling\nName[sr@latin]=Pisac");
    app(system(), "b.desktop", "Name=beta");
    app(system(), "a.desktop", "Name=Alpha");
    app(system(), "a2.desktop", "Name=alpha 2");
    struct Case { const char* locale; const char* writer; };
    for (const Case& c : {Case{"C", "Writer"}, Case{"de_DE.UTF-8", "Schreiber"}, Case{"de_AT.UTF-8@euro", "Schreiberling"},
                          Case{"sr_RS@latin", "Pisac"}, Case{"fr_FR.UTF-8", "Writer"}}) {
        const auto apps = DesktopAppCatalog::discover({system()}, c.locale);
        ASSERT_EQ(apps.size(), 4) << c.locale;
        EXPECT_EQ(apps[3].name, c.writer) << c.locale;
        EXPECT_EQ(describe(apps.mid(0, 3)), (QStringList{"a | Alpha", "a2 | alpha 2", "b | beta"})) << c.locale;
    }
}

TEST_F(DesktopAppScan, FoldersComeFromTheEnvironmentLowestPriorityFirst) {
    Env dirs("XDG_DATA_DIRS", (temp.filePath("system") + ":" + temp.filePath("vendor")).toUtf8());
    Env home("XDG_DATA_HOME", temp.filePath("home").toUtf8());
    Env all("LC_ALL", QByteArray());
    Env messages("LC_MESSAGES", QByteArray());
    Env lang("LANG", "de_DE.UTF-8");
    const QStringList folders = DesktopEntry::applicationFolders();
    EXPECT_EQ(folders.mid(folders.size() - 3),
              (QStringList{temp.filePath("vendor/applications"), system(), user()}));

    app(temp.filePath("vendor/applications"), "tool.desktop", "Name=Vendor Tool");
    app(system(), "tool.desktop", "Name=Tool\nName[de]=Werkzeug");
    const auto apps = DesktopAppCatalog::discover();
    ASSERT_EQ(describe(apps).filter("tool |").size(), 1);
    EXPECT_EQ(describe(apps).filter("tool |").first(), "tool | Werkzeug");
}

TEST_F(DesktopAppScan, ARefreshWhileScanningIsDroppedWithItsCompletion) {
    Env dirs("XDG_DATA_DIRS", temp.filePath("system").toUtf8());
    Env home("XDG_DATA_HOME", temp.filePath("home").toUtf8());
    app(system(), "one.desktop", "Name=One");
    DesktopAppCatalog catalog;
    EXPECT_FALSE(catalog.lastScan().isValid());
    QSignalSpy scanning(&catalog, &DesktopAppCatalog::isScanningChanged);
    int first = 0;
    int second = 0;
    QList<DesktopApp> received;
    catalog.refresh([&](const QList<DesktopApp>& apps) {
        ++first;
        received = apps;
    });
    EXPECT_TRUE(catalog.isScanning());
    catalog.refresh([&](const QList<DesktopApp>&) { ++second; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(scanning.count(), 2);   // true, then false: one scan
    EXPECT_FALSE(catalog.isScanning());
    EXPECT_TRUE(catalog.lastScan().isValid());
    EXPECT_EQ(received, catalog.apps());
    EXPECT_EQ(describe(received).filter("one |"), QStringList{"one | One"});
}
