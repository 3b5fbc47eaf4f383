#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace nubo {

// Where dictation's audio comes from: 16 kHz, mono, signed 16-bit samples in
// the machine's byte order. The microphone in the application, a WAV file in
// tests. One source per run: closing it (or destroying it) releases the device.
class AudioSource : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;

    struct Opened {
        enum class Outcome { Started, NoDevice, Failed };
        Outcome outcome = Outcome::Started;
        QString reason;   // why it failed, in words
    };

    using QObject::QObject;
    virtual Opened open() = 0;
    virtual void close() = 0;

signals:
    void samples(const QByteArray& pcm);
    // The device stopped delivering after it had opened.
    void failed(const QString& reason);
};

using AudioSourceFactory = std::function<std::unique_ptr<AudioSource>()>;

// The microphone; or, when the environment variable NUBO_TEST_AUDIO_WAV names
// a WAV file (tests only), that file played once in real time, then silence.
AudioSourceFactory defaultAudioSourceFactory();

}  // namespace nubo
