/*
 * Records 16-bit mono sound from the default audio input and passes it on in blocks through the
 * samples signal. open() builds the source and its connections, and close() takes both down again.
 */
#include "speech/MicrophoneAudioSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace nubo {

namespace {

QString describe(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("the audio input could not be opened.");
    case QAudio::IOError: return QStringLiteral("the audio input stopped delivering sound.");
    case QAudio::UnderrunError: return QStringLiteral("the audio input ran out of data.");
    case QAudio::FatalError: return QStringLiteral("the audio input is not usable.");
    case QAudio::NoError: break;
    }
    return {};
}

}  // namespace

MicrophoneAudioSource::MicrophoneAudioSource(QObject* parent) : AudioSource(parent) {}

MicrophoneAudioSource::~MicrophoneAudioSource() { close(); }

AudioSource::Opened MicrophoneAudioSource::open() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return {Opened::Outcome::NoDevice, {}};
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return {Opened::Outcome::Failed, QStringLiteral("the microphone does not record 16 kHz mono sound.")};

    m_source = new QAudioSource(device, format, this);
    m_io = m_source->start();
    // start() may return no device to read from, or return one and still leave an error. The
    // reason is read before close(), because close() deletes the source it comes from.
    if (!m_io || m_source->error() != QAudio::NoError) {
        const QString reason = describe(m_source->error());
        close();
        // describe() gives an empty text for NoError, so a missing device without an error is
        // reported as one that could not be opened.
        return {Opened::Outcome::Failed, reason.isEmpty() ? describe(QAudio::OpenError) : reason};
    }
    connect(m_io, &QIODevice::readyRead, this, [this] { emit samples(m_io->readAll()); });
    connect(m_source, &QAudioSource::stateChanged, this, [this] {
        if (m_source && m_source->error() != QAudio::NoError) emit failed(describe(m_source->error()));
    });
    return {};
}

void MicrophoneAudioSource::close() {
    if (!m_source) return;
    // Disconnected before stop(), because stopping changes the state and would call back into this
    // object during the teardown.
    m_source->disconnect(this);
    if (m_io) m_io->disconnect(this);
    m_source->stop();
    // The device that start() returned belongs to the source and goes with it, so m_io is only set
    // to null.
    delete m_source;
    m_source = nullptr;
    m_io = nullptr;
}

}  // namespace nubo
