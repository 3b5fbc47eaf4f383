/*
 * Feeds recorded sound to the listeners of an audio source in timed chunks. Opening reads the
 * file, if a path was given, surrounds the samples with faint noise and starts a timer; each tick
 * emits the next chunk until nothing is pending. Closing drops whatever has not been delivered,
 * and opening again plays from the beginning.
 */
#include "speech/WavFileAudioSource.h"

#include <QFile>
#include <QtEndian>

#include <random>

namespace nubo {

namespace {

// Two bytes a sample: 16 kHz gives 32 bytes for each millisecond.
constexpr int bytesPerMs = AudioSource::sampleRate * 2 / 1000;

Failure wavFailure(const QString& message) { return Failure{QStringLiteral("WavFileAudioSource"), 1, message}; }

// Faint noise rather than digital zero: the recogniser's speech detector
// judges energy against the background it has heard.
QByteArray quiet(int ms) {
    // The fixed seed makes the noise the same in each run of the program; later calls continue the
    // sequence.
    static std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-3, 3);
    QByteArray bytes(ms * bytesPerMs, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) samples[i] = qint16(noise(random));
    return bytes;
}

}  // namespace

WavFileAudioSource::WavFileAudioSource(QString path, Pacing pacing, QObject* parent)
    : AudioSource(parent), m_path(std::move(path)), m_pacing(pacing) {}

WavFileAudioSource::WavFileAudioSource(QByteArray pcm, Pacing pacing, QObject* parent)
    : AudioSource(parent), m_pcm(std::move(pcm)), m_pacing(pacing) {}

Result<QByteArray> WavFileAudioSource::readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return wavFailure(QStringLiteral("%1 could not be read.").arg(path));
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return wavFailure(QStringLiteral("%1 is not a WAV file.").arg(path));
    bool formatOk = false;
    qsizetype at = 12;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= data.size()) {
            const auto* fmt = data.constData() + body;
            formatOk = qFromLittleEndian<quint16>(fmt) == 1 && qFromLittleEndian<quint16>(fmt + 2) == 1 &&
                       qFromLittleEndian<quint32>(fmt + 4) == quint32(sampleRate) &&
                       qFromLittleEndian<quint16>(fmt + 14) == 16;
            if (!formatOk) return wavFailure(QStringLiteral("%1 is not 16 kHz mono 16-bit sound.").arg(path));
        } else if (id == "data" && formatOk) {
            // The declared size may exceed what the file holds, as in a recording that was cut
            // off, so the smaller of the two counts; an odd last byte is half a sample and goes.
            QByteArray pcm = data.mid(body, std::min<qsizetype>(size, data.size() - body));
            pcm.truncate(pcm.size() & ~qsizetype(1));
            if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
                auto* samples = reinterpret_cast<qint16*>(pcm.data());
                for (qsizetype i = 0; i < pcm.size() / 2; ++i) samples[i] = qFromLittleEndian(samples[i]);
            }
            return pcm;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return wavFailure(QStringLiteral("%1 holds no 16 kHz mono 16-bit sound.").arg(path));
}

AudioSource::Opened WavFileAudioSource::open() {
    if (!m_path.isEmpty()) {
        auto read = readWav(m_path);
        if (!read) return {Opened::Outcome::Failed, read.error()};
        m_pcm = std::move(read).value();
    }
    // One second of sound becomes 300 + 1000 + 1200 = 2500 ms, or 25 chunks. Without samples the
    // source opens normally but the timer stays off.
    m_pending = m_pcm.isEmpty() ? QByteArray() : quiet(leadInMs) + m_pcm + quiet(tailMs);
    m_timer.setInterval(m_pacing == Pacing::RealTime ? chunkMs : 0);
    // The unique connection keeps a reopened source from delivering twice per tick.
    connect(&m_timer, &QTimer::timeout, this, &WavFileAudioSource::deliverNext, Qt::UniqueConnection);
    if (!m_pending.isEmpty()) m_timer.start();
    return {};
}

void WavFileAudioSource::close() {
    m_timer.stop();
    m_pending.clear();
}

void WavFileAudioSource::deliverNext() {
    const QByteArray chunk = m_pending.left(chunkMs * bytesPerMs);
    m_pending.remove(0, chunk.size());
    if (m_pending.isEmpty()) m_timer.stop();
    emit samples(chunk);
}

}  // namespace nubo
