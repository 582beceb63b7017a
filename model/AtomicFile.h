#pragma once
// Whole-file reads, and whole-file replacement that a crash or a failed write cannot half-do.
// ReadRegularFile gives its outcome as data; the others raise Exception naming the file and the reason.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

enum TFileReadResult {
    // A regular file of at most the limit; Contents holds it after a read.
    fr_ok,
    // No file has that name, or the path leads through a plain file; Error is ENOENT or ENOTDIR.
    fr_missing,
    // Error says why.
    fr_cannot_open,
    fr_cannot_read,
    // Mode says what is there instead.
    fr_not_regular,
    // More bytes than the limit, seen by its size or while it was read.
    fr_too_large,
};

struct TFileRead {
    TFileReadResult Result = fr_ok;
    std::string Contents;
    int Error = 0;
    mode_t Mode = 0;
};

// The bytes of the regular file at `path`. The file is opened without blocking and checked once open,
// so a FIFO, a device or a folder in its place is refused at once, as is a file of more than `limit`
// bytes; a file that grows past `limit` while it is read is refused too.
TFileRead ReadRegularFile(const std::string& path, std::size_t limit);

// The bytes of the regular file at `path`, as ReadRegularFile reads them; nothing when no file has
// that name.
std::optional<std::string> ReadFileIfExists(const std::string& path, std::size_t limit);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`. The temporary
// file has a short hidden name of its own (".halvex-", `tag`, a random part and ".tmp"), created
// exclusively, so a target of any valid name can be saved. On failure the old file is untouched and
// the temporary file is gone. An existing file keeps its permission bits.
// A symbolic link stays a link: its target is what gets replaced. Anything but a regular file in the
// target's place is refused.
void WriteFileAtomically(const std::string& path, std::string_view contents, std::string_view tag = {});

// Removes the temporary files of `tag` in `folder` that saves left behind when their process was
// killed before the rename; nothing else. Only for a caller that keeps every other save of `tag` in
// that folder out meanwhile. What cannot be removed stays, unreported: the next save tries again.
void RemoveLeftTemporaries(const std::string& folder, std::string_view tag);
