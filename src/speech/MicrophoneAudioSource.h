#pragma once

#include "speech/AudioSource.h"

class QAudioSource;
class QIODevice;

namespace nubo {

// The desktop's default audio input through QtMultimedia.
class MicrophoneAudioSource final : public AudioSource {
    Q_OBJECT
public:
    explicit MicrophoneAudioSource(QObject* parent = nullptr);
    ~MicrophoneAudioSource() override;

    Opened open() override;
    void close() override;

private:
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
};

}  // namespace nubo
