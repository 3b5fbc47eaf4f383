#include "core/ParallelJsonArray.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <latch>

namespace nubo {

namespace {

constexpr qsizetype elementsPerPart = 2000;   // below this, one thread is faster
constexpr int maxParts = 8;

QThreadPool& pool() {
    // Our own pool, so long background jobs on the global one never delay a save.
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, std::min(maxParts, QThread::idealThreadCount()) - 1));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *threads;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

int ParallelJsonArray::partsFor(qsizetype count) {
    const qsizetype byCount = count / elementsPerPart;
    const int cores = std::min(maxParts, QThread::idealThreadCount());
    return int(std::clamp<qsizetype>(byCount, 1, std::max(1, cores)));
}

void ParallelJsonArray::run(int parts, const std::function<void(int)>& job) {
    if (parts <= 1) {
        job(0);
        return;
    }
    // A standard latch rather than QSemaphore: the same hand-over, and one a
    // race detector sees without an instrumented Qt.
    std::latch done(parts - 1);
    for (int part = 1; part < parts; ++part)
        pool().start([&job, &done, part] {
            job(part);
            done.count_down();
        });
    job(0);
    done.wait();
}

std::optional<QList<QByteArrayView>> ParallelJsonArray::split(QByteArrayView text, int parts) {
    const char* data = text.data();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(data[begin])) ++begin;
    while (end > begin && isSpace(data[end - 1])) --end;
    if (end - begin < 2 || data[begin] != '[' || data[end - 1] != ']') return std::nullopt;
    ++begin;
    --end;

    QList<QByteArrayView> runs;
    const qsizetype length = end - begin;
    qsizetype runStart = begin;
    int nextCut = 1;
    qsizetype target = begin + length * nextCut / parts;
    qsizetype depth = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = data[i];
        if (c == '"') {
            // Jump to the closing quote: one not escaped by an odd run of backslashes.
            qsizetype q = i;
            for (;;) {
                const void* found = std::memchr(data + q + 1, '"', size_t(end - q - 1));
                if (!found) return std::nullopt;
                q = static_cast<const char*>(found) - data;
                qsizetype slashes = 0;
                while (q - 1 - slashes > i && data[q - 1 - slashes] == '\\') ++slashes;
                if (slashes % 2 == 0) break;
            }
            i = q;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth < 0) return std::nullopt;
        } else if (c == ',' && depth == 0 && i >= target && nextCut < parts) {
            const QByteArrayView run(data + runStart, i - runStart);
            if (run.trimmed().isEmpty()) return std::nullopt;   // "[1,,2]": let the plain parser say no
            runs.append(run);
            runStart = i + 1;
            while (nextCut < parts && target <= i) target = begin + length * ++nextCut / parts;
        }
    }
    if (depth != 0) return std::nullopt;
    qsizetype tail = runStart;
    while (tail < end && isSpace(data[tail])) ++tail;
    if (tail < end) runs.append(QByteArrayView(data + runStart, end - runStart));
    else if (!runs.isEmpty()) return std::nullopt;   // "[1,]": a comma before nothing
    return runs;
}

}  // namespace nubo
