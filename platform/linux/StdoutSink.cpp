#include "StdoutSink.h"

#include <cstdio>

namespace corvane::platform::linux_impl {

namespace {

void writeLine(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void StdoutSink::printLine(const QString& line) {
    std::lock_guard guard(lock_);
    writeLine(stdout, line);
}

void StdoutSink::printErrorLine(const QString& line) {
    std::lock_guard guard(lock_);
    writeLine(stderr, line);
}

} // namespace corvane::platform::linux_impl
