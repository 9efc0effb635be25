#pragma once

#include "RegularFile.h"

#include <QString>

namespace corvane::platform {

/// The first bytes of a file that another program keeps (a browser's database
/// and its journal or log), read the way `RegularFile` reads: opened without
/// blocking, so a FIFO put where a file is expected never freezes the caller,
/// and read only when it is a regular file.
class FileHead final {
public:
    FileHead() = delete;

    /// At most `count` bytes from the start of the regular file at `path` (a
    /// symbolic link: the file it names); fewer when the file is shorter.
    /// `Missing` when nothing is there, `Refused` ("is not a regular file")
    /// for a FIFO, device, socket or folder, `Failed` when it cannot be read.
    static RegularFile::Contents read(const QString& path, qint64 count);
};

} // namespace corvane::platform
