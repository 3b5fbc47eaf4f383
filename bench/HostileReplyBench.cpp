// links: nubo_net
// Hostile answers: a download that never ends, stopped by its 500 MB cap, a
// 300 MB answer to a request held in memory (the shape of a model's reply),
// read as JSON on the main thread as the reply's reader would, and one HTTP
// chunk announcing 1 GB sent to a GET, a POST and a download capped at 8 MB,
// and a redirect with an endless body.
// Figures: the process's peak and remaining resident memory above where it
// stood, what the server managed to send, and the time to the outcome.
#include "net/HttpClient.h"
#include "net/support/EndlessServer.h"
#include "support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace nubo;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

qint64 statusKilobytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts a new peak: the kernel forgets the old high-water mark.
qint64 residentNow() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    return statusKilobytes("VmRSS");
}

void reportPeak(benchmark::State& state, qint64 startKilobytes) {
    state.counters["peak_growth_MB"] = double(statusKilobytes("VmHWM") - startKilobytes) / 1024.0;
}

void BM_EndlessDownloadStoppedAtItsCap(benchmark::State& state) {
    test::EndlessServer endless(2048 * megabyte);
    HttpClient client;
    QObject context;
    QTemporaryDir folder;
    DownloadPolicy policy;   // the media cap of 500 MB
    for (auto _ : state) {
        const qint64 start = residentNow();
        QEventLoop loop;
        std::optional<DownloadResult> result;
        client.download(QUrl(endless.url()), folder.path(), policy, &context, [&](DownloadResult r) {
            result = std::move(r);
            loop.quit();
        });
        loop.exec();
        reportPeak(state, start);
        if (!result || result->ok() || result->failure->code != HttpClient::tooLargeCode)
            state.SkipWithError("the cap did not end the download");
    }
}
BENCHMARK(BM_EndlessDownloadStoppedAtItsCap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_HugeReplyReadAsJson(benchmark::State& state) {
    test::EndlessServer huge(300 * megabyte, "{\"output_text\":\"", "\"}");
    HttpClient client;
    QObject context;
    HttpRequest request;
    request.url = QUrl(huge.url());
    for (auto _ : state) {
        const qint64 start = residentNow();
        QEventLoop loop;
        QString outcome;
        client.send(request, &context, [&](HttpResponse response) {
            if (response.transportError) outcome = response.transportError->message;
            else outcome = QStringLiteral("%1 characters").arg(QJsonDocument::fromJson(response.body)
                                                                     .object().value(QLatin1String("output_text"))
                                                                     .toString().size());
            loop.quit();
        });
        loop.exec();
        reportPeak(state, start);
        state.SetLabel(outcome.toStdString());
    }
}
BENCHMARK(BM_HugeReplyReadAsJson)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// road 0: a GET held in memory, 1: a POST held in memory, 2: a download.
void BM_OneChunkPastTheCap(benchmark::State& state) {
    const auto road = state.range(0);
    test::EndlessServer endless(1024 * megabyte, {}, {}, test::EndlessServer::Framing::oneChunk);
    HttpClient client;
    QObject context;
    QTemporaryDir folder;
    for (auto _ : state) {
        const qint64 start = residentNow();
        QEventLoop loop;
        std::optional<Failure> failure;
        if (road == 2) {
            DownloadPolicy policy;
            policy.maxBytes = HttpRequest::replyLimit;
            client.download(QUrl(endless.url()), folder.path(), policy, &context, [&](DownloadResult r) {
                failure = r.failure;
                loop.quit();
            });
        } else {
            HttpRequest request;
            request.method = road == 0 ? "GET" : "POST";
            request.url = QUrl(endless.url());
            if (road == 1) request.body = R"({"model":"m"})";
            client.send(request, &context, [&](HttpResponse r) {
                failure = r.transportError;
                loop.quit();
            });
        }
        loop.exec();
        reportPeak(state, start);
        state.counters["rss_growth_MB"] = double(statusKilobytes("VmRSS") - start) / 1024.0;
        state.counters["server_sent_MB"] = double(endless.written()) / megabyte;
        if (!failure || failure->code != HttpClient::tooLargeCode) state.SkipWithError("the cap did not end the reply");
    }
}
BENCHMARK(BM_OneChunkPastTheCap)->ArgName("road")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A 302 whose chunked body never ends, to a GET (road 0) and a download (road
// 2): both follow it from its head; the figure is what the server got out.
void BM_RedirectWithEndlessBody(benchmark::State& state) {
    const auto road = state.range(0);
    test::EndlessServer endless(1024 * megabyte, {}, {}, test::EndlessServer::Framing::chunked, "/done");
    HttpClient client;
    QObject context;
    QTemporaryDir folder;
    for (auto _ : state) {
        QEventLoop loop;
        bool followed = false;
        if (road == 2) {
            client.download(QUrl(endless.url()), folder.path(), {}, &context, [&](DownloadResult r) {
                followed = r.ok();
                loop.quit();
            });
        } else {
            HttpRequest request;
            request.method = "GET";
            request.url = QUrl(endless.url());
            client.send(request, &context, [&](HttpResponse r) {
                followed = r.isSuccess() && r.body == "done";
                loop.quit();
            });
        }
        loop.exec();
        state.counters["server_sent_MB"] = double(endless.written()) / megabyte;
        if (!followed) state.SkipWithError("the redirect was not followed");
    }
}
BENCHMARK(BM_RedirectWithEndlessBody)->ArgName("road")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return nubo::bench::runBenchmarks<QCoreApplication>(argc, argv); }
