// What a started program holds before the user asks for anything: the real
// binary, signed in, on a private desktop.
#include "support/NuboApp.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;

// The media backend loads when a video first shows, not at start: it brings
// its plugins and the GL libraries with it, tens of MB that a session showing
// no video never needs. The window has been up through the whole sign-in, far
// longer than the backend takes to load. The media framework's own core does
// start beside the window at start (its plugin scan runs in a scanner process
// of its own), so that a new home's first video page does not wait for it.
TEST(StartE2E, ASignedInStartThatShowsNoVideoLoadsNoMediaBackend) {
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn(QStringLiteral("lena"), largeWindow));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"/plugins/multimedia/", "libgstgl-1.0", "libGL.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}
