#include "StdoutSink.h"

#include <cstdio>

namespace corvane::platform::linux_impl {

void StdoutSink::printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::lock_guard guard(lock_);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace corvane::platform::linux_impl
