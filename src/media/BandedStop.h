#pragma once

#include <QtGlobal>

#include <functional>

namespace nubo {

// Long picture work asks its `stopped` once per band of about 64K pixels (a
// millisecond or two), so a stop ends it soon whatever the picture's size,
// without a call per pixel.
class BandedStop {
public:
    explicit BandedStop(const std::function<bool()>& stopped) : m_stopped(stopped) {}
    // Counts `pixels` more done; true once a band is complete and a stop was asked for.
    bool after(qint64 pixels) {
        m_done += pixels;
        if (m_done < bandPixels)
            return false;
        m_done = 0;
        return m_stopped && m_stopped();
    }

    static constexpr qint64 bandPixels = qint64(1) << 16;

private:
    const std::function<bool()>& m_stopped;
    qint64 m_done = 0;
};

// How a banded read or write ended; notHandled: a kind of picture the banded
// reader leaves to Qt.
enum class BandedResult { done, failed, stopped, notHandled };

// What a banded read may hold at once, and how it hears a stop. `hold`, when
// given, is asked for the counted bytes before anything is allocated (it may
// wait for memory other reads hold); false: stopped meanwhile.
struct ReadBounds {
    qint64 byteLimit;
    std::function<bool()> stopped;
    std::function<bool(qint64 bytes)> hold;
};

}  // namespace nubo
