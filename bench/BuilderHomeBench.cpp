// links: nubo_builder_home
// The builder home on the main thread: a landing of a thousand apps built
// anew and refiltered on a search keystroke, and a header of a hundred tabs
// with large PNG covers rebuilt once their pictures are cached.
// Run with QT_QPA_PLATFORM=offscreen.
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/home/BuilderAppHeader.h"
#include "builder/home/BuilderAppRegistry.h"
#include "builder/home/BuilderHomeLanding.h"
#include "core/Defaults.h"
#include "support/BenchmarkMain.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nubo;
namespace keys = nubo::builderStore;

namespace {

// `count` apps of the user's own with descriptions and collections, as a busy registry has them.
void fillRegistry(Defaults& defaults, int count) {
    QStringList apps;
    for (int i = 0; i < count; ++i) {
        const QString app = QStringLiteral("App %1 quote").arg(i);
        apps << app;
        defaults.setString(keys::perApp(keys::description, app), QStringLiteral("Draft replies for client %1").arg(i));
        defaults.setString(keys::perApp(keys::collections, app), QStringLiteral("Customers, Products"));
    }
    defaults.setString(keys::appsJSON, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(apps)).toJson()));
    defaults.setStringList(keys::userCreatedApps, apps);
    defaults.setBool(keys::starterAppsSeeded, true);
}

struct Landing {
    explicit Landing(Defaults& defaults) : registry(defaults) {
        scroll.setWidgetResizable(true);
        scroll.resize(1400, 860);
        scroll.show();
    }
    void build() {
        delete scroll.takeWidget();
        landing = new BuilderHomeLanding(registry, &scroll, QString(), QStringLiteral("All"), nullptr);
        scroll.setWidget(landing);
        QApplication::processEvents();
    }
    BuilderAppRegistry registry;
    QScrollArea scroll;
    BuilderHomeLanding* landing = nullptr;
};

void LandingOfAThousandApps(benchmark::State& state) {
    Defaults defaults;
    fillRegistry(defaults, 1000);
    Landing landing(defaults);
    for (auto _ : state) landing.build();
}
BENCHMARK(LandingOfAThousandApps)->Unit(benchmark::kMillisecond);

// One typed letter (and its removal) over a thousand apps: filter, order, the visible cards.
void SearchKeystrokeOverAThousandApps(benchmark::State& state) {
    Defaults defaults;
    fillRegistry(defaults, 1000);
    Landing landing(defaults);
    landing.build();
    QLineEdit* search = landing.landing->searchField();
    search->setText(QStringLiteral("quot"));
    bool typed = false;
    for (auto _ : state) {
        search->setText(typed ? QStringLiteral("quot") : QStringLiteral("quote"));
        typed = !typed;
        QApplication::processEvents();
    }
}
BENCHMARK(SearchKeystrokeOverAThousandApps)->Unit(benchmark::kMillisecond);

// A hundred tabs, each with its own PNG cover of about 2 MB (noise does not compress).
void HeaderOfAHundredCoveredTabs(benchmark::State& state) {
    QTemporaryDir folder;
    Defaults defaults;
    fillRegistry(defaults, 100);
    QImage noise(820, 820, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = random->generate();
    }
    BuilderAppRegistry registry(defaults);
    const QStringList apps = registry.userApps();
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("cover-%1.png").arg(i));
        noise.setPixel(0, 0, quint32(i));
        noise.save(path, "PNG", 100);
        defaults.setString(keys::perApp(keys::appCover, apps[i]), path);
    }
    QWidget host;
    host.resize(1400, 100);
    host.show();
    delete new BuilderAppHeader(registry, &host);   // warms the picture cache
    for (auto _ : state) {
        auto* header = new BuilderAppHeader(registry, &host);
        header->resize(1400, 90);
        header->show();
        QApplication::processEvents();
        delete header;
    }
}
BENCHMARK(HeaderOfAHundredCoveredTabs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QApplication>(argc, argv); }
