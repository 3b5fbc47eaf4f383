#include "speech/AudioSource.h"

#include "speech/MicrophoneAudioSource.h"
#include "speech/WavFileAudioSource.h"

namespace nubo {

AudioSourceFactory defaultAudioSourceFactory() {
    static const QString testWav = qEnvironmentVariable("NUBO_TEST_AUDIO_WAV");
    if (testWav.isEmpty()) return [] { return std::make_unique<MicrophoneAudioSource>(); };
    // Played once per process, so a listener that resumes after the phrase
    // hears a quiet room instead of the same sentence again.
    static bool played = false;
    return []() -> std::unique_ptr<AudioSource> {
        if (std::exchange(played, true))
            return std::make_unique<WavFileAudioSource>(QByteArray(), WavFileAudioSource::Pacing::RealTime);
        return std::make_unique<WavFileAudioSource>(testWav);
    };
}

}  // namespace nubo
