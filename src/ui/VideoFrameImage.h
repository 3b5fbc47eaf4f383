#pragma once

#include <QImage>
#include <QSize>

class QVideoFrame;

namespace nubo {

// The frame as an image of `size` pixels (aspect ratio not kept), made on
// the CPU so it can run on any thread: 4:2:0 YUV frames (what the media
// backend decodes most video to) are converted and shrunk in one pass, each
// pixel the average of up to 4x4 samples of the area it covers; frames a
// QImage can hold as they are are smooth-scaled. A null image for other pixel
// formats, a frame that cannot be read, or an empty size.
//
// Qt's own QVideoFrame::toImage() converts the whole frame, possibly through
// a GPU context of the calling thread, and leaves the scaling to the painter:
// 10-50 ms for a 1080p frame on the window's thread.
QImage videoFrameImage(const QVideoFrame& frame, QSize size);

}  // namespace nubo
