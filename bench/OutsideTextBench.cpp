// links: nubo_platform nubo_ui nubo_shortcuts nubo_builder_home
// What strangers' words and icon folders cost the window. A page of thirty
// rows, each a code, a name, a two-line summary and three buttons, one of
// whose name and summary hold N characters (a data: URL from a package) and
// whose code N / 100: one relayout and drawing of the page at each of the
// window's three widths; what a layout's one question of that name's label
// costs (its size hints, asked again by every layout pass around it, once for
// each row a list adds); opening a combo box's list that holds it, alone and
// in each page whose box lists names from outside (My shortcuts' category and
// collection filters, the collection category manager, the AI model panel, the
// builder home's category); and My shortcuts' first showing with a profile of
// strangers' words (a million-character name and text, codes of 300
// characters, markup and a right-to-left override). Then the desktop's icon
// theme of 10,000 folders and 50,000 files, listed afresh for a page of fifty
// application icons: the window's longest stall meanwhile (`window_stall_ms`)
// and the time until the page has its answer (`answer_ms`).
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/home/BuilderHomeLanding.h"
#include "builder/output/panels/AIModelPanel.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "platform/linux/SystemIconFiles.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/sheets/CollectionCategoryManagerSheet.h"
#include "support/BenchmarkMain.h"
#include "support/StallMeter.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

using namespace nubo;

struct RowPage {
    QWidget page;
    ElidedLabel* longName = nullptr;
    ElidedLabel* longSummary = nullptr;
    ElidedLabel* longCode = nullptr;

    RowPage() {
        auto* rows = new QVBoxLayout(&page);
        for (int i = 0; i < 30; ++i) {
            auto* row = new QHBoxLayout;
            auto* code = new ElidedLabel(QStringLiteral("\\code%1").arg(i));
            auto* name = new ElidedLabel(QStringLiteral("A shortcut's name, number %1").arg(i));
            auto* summary = new ElidedLabel(QStringLiteral("What it expands to, in a few words"), 2);
            row->addWidget(code);
            row->addWidget(name, 1);
            row->addWidget(summary, 1);
            for (const char* action : {"Copy", "Edit", "Delete"}) row->addWidget(new QPushButton(QString::fromLatin1(action)));
            rows->addLayout(row);
            if (i == 3) {
                longName = name;
                longSummary = summary;
                longCode = code;
            }
        }
    }
};

// A data: URL of about `characters` characters.
QString strangersName(qint64 characters) {
    QByteArray noise(characters * 3 / 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(noise.toBase64());
}

void relayoutWithAStrangersName(benchmark::State& state) {
    const QString outside = strangersName(state.range(0));
    RowPage rows;
    rows.longName->setFullText(outside);
    rows.longSummary->setFullText(outside);
    rows.longCode->setFullText(QStringLiteral("\\") + outside.left(state.range(0) / 100 + 10));
    rows.page.resize(700, 900);
    rows.page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        for (const int width : {700, 1060, 1180}) {   // the content beside the sidebar at 920, 1280 and 1400
            rows.page.resize(width, 900);
            rows.page.layout()->activate();
            benchmark::DoNotOptimize(rows.page.grab());
        }
    }
}
BENCHMARK(relayoutWithAStrangersName)->Arg(100)->Arg(10'000)->Arg(700'000)->Unit(benchmark::kMillisecond);

void sizeHintsOfAStrangersName(benchmark::State& state) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* name = new ElidedLabel(strangersName(state.range(0)));
    row->addWidget(name);
    page.resize(700, 60);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        benchmark::DoNotOptimize(name->sizeHint());
        benchmark::DoNotOptimize(name->minimumSizeHint());
    }
}
BENCHMARK(sizeHintsOfAStrangersName)->Arg(100)->Arg(10'000)->Arg(700'000)->Unit(benchmark::kMicrosecond);

void comboPopupWithAStrangersName(benchmark::State& state) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* box = new ElidedComboBox(12);
    box->addItems({QStringLiteral("Personal"), strangersName(state.range(0)), QStringLiteral("Work")});
    row->addWidget(box);
    page.resize(400, 60);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        box->showPopup();
        QApplication::processEvents();
        benchmark::DoNotOptimize(box->view()->grab());
        box->hidePopup();
        QApplication::processEvents();
    }
}
BENCHMARK(comboPopupWithAStrangersName)->Arg(100)->Arg(700'000)->Unit(benchmark::kMillisecond);

// Runs the event loop until `done` holds.
template <class Condition>
void settle(Condition done) {
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The first of `box`'s choices at least `characters` long, or -1.
int longChoice(const QComboBox* box, qint64 characters) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).size() >= characters) return i;
    return -1;
}

QComboBox* boxNamed(QWidget* page, const QString& name) {
    for (auto* box : page->findChildren<QComboBox*>())
        if (box->accessibleName() == name) return box;
    std::abort();
}

// A profile's store and My shortcuts' models over it, in a temporary folder.
struct ShortcutsProfile {
    QTemporaryDir folder;
    Defaults defaults{QString()};
    DB db{defaults, folder.path()};
    ShortcutListModel list{db};
    ShortcutSelection selection{db};
    ShortcutsProfile() { list.setSection(ShortcutListModel::myShortcuts); }
};

// Each page whose combo box lists names from outside, a name of `characters`
// characters its box's current choice.
enum class NamedBox { ShortcutsCategory, ShortcutsCollection, CollectionCategory, AIModel, BuilderHomeCategory };
const char* const namedBoxLabels[] = {"My shortcuts' category filter", "My shortcuts' collection filter",
                                      "the collection category manager", "the AI model panel",
                                      "the builder home's category"};

struct PageWithANamedBox {
    ShortcutsProfile profile;
    MemorySecretStore keyring;
    std::unique_ptr<AIUtilityBuilderState> builderState;
    std::unique_ptr<BuilderAppRegistry> registry;
    std::unique_ptr<QWidget> page;
    QComboBox* box = nullptr;

    PageWithANamedBox(NamedBox which, qint64 characters) {
        const QString name = strangersName(characters);
        switch (which) {
        case NamedBox::ShortcutsCategory:
        case NamedBox::ShortcutsCollection: {
            profile.db.setCollections({name});
            CollectionDefinition definition;
            definition.name = name;
            definition.category = name + u'.';
            profile.db.setCollectionDefinitions({definition});
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setWidget(new ShortcutsPage(profile.list, profile.selection, nullptr));
            page.reset(scroll);
            box = boxNamed(page.get(), which == NamedBox::ShortcutsCategory ? QStringLiteral("Category")
                                                                           : QStringLiteral("Collection"));
            break;
        }
        case NamedBox::CollectionCategory: {
            CollectionDefinition recipes;
            recipes.name = QStringLiteral("Recipes");
            recipes.category = name;
            page = std::make_unique<CollectionCategoryManagerSheet>(
                QStringList{QStringLiteral("Recipes")}, QList<CollectionDefinition>{recipes},
                [](const QList<CollectionDefinition>&) {}, profile.defaults);
            box = boxNamed(page.get(), QStringLiteral("Category of Recipes"));
            break;
        }
        case NamedBox::AIModel: {
            KeyStore::setBackend(&keyring);
            builderState = std::make_unique<AIUtilityBuilderState>(QStringLiteral("Invoice"), profile.defaults,
                                                                   [] { return QList<Clip>(); });
            page = std::make_unique<AIModelPanel>(*builderState, [] { return QString(); });
            builderState->edit([&](BuilderEditorValues& v) {
                CollectionAIModelProfile shared = CollectionAIModelProfile::starter();
                shared.id = QStringLiteral("shared");
                shared.name = name;
                v.modelProfiles.append(shared);
            });
            box = boxNamed(page.get(), QStringLiteral("Shared model"));
            break;
        }
        case NamedBox::BuilderHomeCategory: {
            registry = std::make_unique<BuilderAppRegistry>(profile.defaults);
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto* landing = new BuilderHomeLanding(*registry, scroll, QString(), QStringLiteral("All"), {});
            scroll->setWidget(landing);
            page.reset(scroll);
            landing->categoryMenu()->addItem(name);
            box = landing->categoryMenu();
            break;
        }
        }
        page->resize(700, 560);
        page->show();
        settle([&] { return longChoice(box, characters) >= 0; });
        box->setCurrentIndex(longChoice(box, characters));
        QApplication::processEvents();
    }
    ~PageWithANamedBox() {
        page.reset();
        KeyStore::setBackend(nullptr);
    }
};

// Opening and closing the box's list, drawn once, with the name its current choice.
void namedBoxPopupWithAStrangersName(benchmark::State& state) {
    const auto which = NamedBox(state.range(0));
    PageWithANamedBox shown(which, 700'000);
    for (auto _ : state) {
        shown.box->showPopup();
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown.box->view()->grab());
        shown.box->hidePopup();
        QApplication::processEvents();
    }
    state.SetLabel(namedBoxLabels[state.range(0)]);
}
BENCHMARK(namedBoxPopupWithAStrangersName)->DenseRange(0, std::size(namedBoxLabels) - 1)->Unit(benchmark::kMillisecond);

// The profile of strangers' words the layout walk of the tests shows.
void fillWithStrangersWords(DB& db) {
    const QString huge = QStringLiteral("data:text/plain,") + QString(1'000'000, u'A');
    const QString markup = QStringLiteral("<b>Bold</b> <img src=\"missing.png\"> R&D &amp; more");
    const QString turned = QStringLiteral("abc\u202Exyz ") + QString(200, u'w');
    const QString longCollection = QStringLiteral("Collection ") + QString(300, u'c');
    db.setCollections({longCollection, turned, markup});
    db.setClips({
        Clip{.key = QStringLiteral("/huge"), .name = huge, .text = huge, .group = longCollection},
        Clip{.key = QStringLiteral("/") + QString(300, u'k'), .name = QString(300, u'n'), .text = "text", .group = turned},
        Clip{.key = QStringLiteral("/r&d<b>"), .name = markup, .text = markup, .group = markup,
             .groups = QStringList{markup, longCollection, turned}},
        Clip{.key = QStringLiteral("/abc\u202Exyz"), .name = turned, .text = turned, .group = turned},
    });
}

// My shortcuts built, laid out and drawn for the first time, in the content
// beside the sidebar of the smallest window, with the strangers' profile.
void firstShowingOfMyShortcuts(benchmark::State& state) {
    ShortcutsProfile profile;
    fillWithStrangersWords(profile.db);
    settle([&] { return profile.list.visibleCount() == 4; });
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(700, 560);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.setWidget(new ShortcutsPage(profile.list, profile.selection, nullptr));
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
        state.PauseTiming();
        delete window.takeWidget();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(firstShowingOfMyShortcuts)->Unit(benchmark::kMillisecond);

// Two themes alike, taken in turn, so that every lookup lists one afresh.
struct LargeThemes {
    QTemporaryDir home;
    LargeThemes() {
        const QString icons = home.filePath(QStringLiteral("icons"));
        for (const char* theme : {"LargeA", "LargeB"}) {
            const QString root = icons + u'/' + QLatin1String(theme);
            QString index = QStringLiteral("[Icon Theme]\nName=%1\nDirectories=").arg(QLatin1String(theme));
            QString sections;
            for (int folder = 0; folder < 10'000; ++folder) {
                const QString name = QStringLiteral("%1x%1/apps%2").arg(16 + folder % 8 * 16).arg(folder);
                index += (folder ? QStringLiteral(",") : QString()) + name;
                sections += QStringLiteral("[%1]\nSize=%2\nType=Fixed\n").arg(name).arg(16 + folder % 8 * 16);
                if (folder < 5'000) {
                    QDir().mkpath(root + u'/' + name);
                    for (int file = 0; file < 10; ++file)
                        QFile(root + u'/' + name + QStringLiteral("/app-%1-%2.png").arg(folder).arg(file)).open(QIODevice::WriteOnly);
                }
            }
            QFile out(root + QStringLiteral("/index.theme"));
            out.open(QIODevice::WriteOnly);
            out.write((index + u'\n' + sections).toUtf8());
        }
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
};

void iconsFromALargeTheme(benchmark::State& state) {
    static LargeThemes themes;
    QStringList names;
    for (int i = 0; i < 50; ++i) names << QStringLiteral("app-%1-3").arg(i * 97);
    bool second = false;
    qint64 longestStall = 0;
    qint64 answered = 0;
    for (auto _ : state) {
        QIcon::setThemeName(second ? QStringLiteral("LargeB") : QStringLiteral("LargeA"));
        second = !second;
        QObject receiver;
        bool done = false;
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        findSystemIconFiles(&receiver, names, 48, [&](const QStringList&) { done = true; });
        meter.sample();
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        answered += clock.elapsed();
        longestStall = std::max(longestStall, meter.longestMs());
    }
    state.counters["window_stall_ms"] = double(longestStall);
    state.counters["answer_ms"] = double(answered) / double(state.iterations());
}
BENCHMARK(iconsFromALargeTheme)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
