/*
 * Turns pointer entries and exits into showing and hiding a preview and playing its video.
 * updateHover() acts on entry at once but delays the hide, and setHovering() signals real changes
 * only.
 */
#include "apps/media/MediaHover.h"

#include "trigger/Delays.h"

namespace nubo {

MediaHover::MediaHover(bool isVideo, Delays& delays, QObject* parent)
    : QObject(parent), m_delays(delays), m_video(isVideo) {}

void MediaHover::setHovering(bool hovering) {
    if (m_hovering == hovering) return;
    m_hovering = hovering;
    emit hoveringChanged(hovering);
}

void MediaHover::updateHover(bool hovering) {
    m_inside = hovering;
    const quint64 dismiss = ++m_dismiss;   // withdraws a pending hide
    if (hovering) {
        const bool appearing = !m_hovering;
        setHovering(true);
        if (m_video && appearing) {
            // Made on the first hover only: long lists of videos cost nothing until then.
            if (!m_hasPlayer && m_player.create) m_player.create();
            m_hasPlayer = true;
            m_delays.after(playAfterMs, this, [this] {
                if (m_inside && m_player.playFromStart) m_player.playFromStart();
            });
        }
        return;
    }
    // Leaving takes a number, say 5; coming back within 300 ms makes it 6, so this callback finds
    // its 5 outdated and the preview stays.
    m_delays.after(hideAfterMs, this, [this, dismiss] {
        if (dismiss != m_dismiss || m_inside) return;
        setHovering(false);
        if (m_hasPlayer && m_player.pause) m_player.pause();
    });
}

void MediaHover::disappear() {
    ++m_dismiss;
    m_inside = false;
    setHovering(false);
    if (m_hasPlayer && m_player.pause) m_player.pause();
}

}  // namespace nubo
