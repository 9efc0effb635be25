// A Chromium-like browser's session log ("SNSS"), replayed whole and, from the
// same bytes, fed in two pieces as a growing file is read: both must give the
// same windows and tabs.

#include "FuzzInput.h"
#include "platform/linux/ChromiumSession.h"

using namespace corvane::platform::linux_impl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = corvane::fuzz::bytesOf(data, size);
    const ChromiumSession whole = replayChromiumSession(bytes);

    // The first byte chooses where the file had grown to at the first read.
    const qsizetype split = bytes.isEmpty() ? 0 : uchar(bytes.at(0)) % (bytes.size() + 1);
    ChromiumSessionReplay replay;
    const qsizetype consumed = replay.feed(QByteArrayView(bytes).first(split));
    corvane::fuzz::expect(consumed >= 0 && consumed <= split);
    if (!replay.stopped())
        replay.feed(QByteArrayView(bytes).sliced(consumed));
    corvane::fuzz::expect(replay.session() == whole);
    return 0;
}
