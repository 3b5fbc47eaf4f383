#pragma once

#include "core/Result.h"
#include "speech/AudioSource.h"

#include <QTimer>

namespace nubo {

// Plays recorded samples as if a microphone heard them: a short quiet lead-in,
// the samples, then enough quiet for the recogniser to hear the phrase end.
// After that it stays open and silent, like a microphone in a quiet room.
class WavFileAudioSource final : public AudioSource {
    Q_OBJECT
public:
    enum class Pacing { RealTime, AsFastAsPossible };
    static constexpr int chunkMs = 100;
    static constexpr int leadInMs = 300;
    static constexpr int tailMs = 1200;

    // The file is read when the source opens; it must be 16 kHz mono 16-bit PCM.
    explicit WavFileAudioSource(QString path, Pacing pacing = Pacing::RealTime, QObject* parent = nullptr);
    // Samples already in memory (empty: silence only).
    WavFileAudioSource(QByteArray pcm, Pacing pacing, QObject* parent = nullptr);

    static Result<QByteArray> readWav(const QString& path);

    Opened open() override;
    void close() override;

private:
    void deliverNext();

    QString m_path;
    QByteArray m_pcm;
    Pacing m_pacing;
    QByteArray m_pending;
    QTimer m_timer;
};

}  // namespace nubo
