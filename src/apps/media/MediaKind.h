#pragma once

#include <QString>

namespace nubo {

// What an attached file is, told by its last extension alone (no sniffing).
enum class MediaKind { Image, Video, Audio, Other };

MediaKind mediaKind(const QString& path);
// The tile's symbol: "play.rectangle.fill", "waveform" or "doc.fill" (images that cannot be drawn too).
QString mediaKindSymbol(MediaKind kind);

}  // namespace nubo
