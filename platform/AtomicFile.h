// AtomicFile: whole-file reads and crash-safe whole-file writes.
//
// SaveFileAtomically writes the bytes to a new temporary file in the same
// folder, flushes it to the disk (fsync), renames it over `path` and
// flushes the folder, so that after a crash or a power cut `path` holds
// either the old bytes or the new ones, never a mixture. The new file has
// mode 0600 (one user's data). On failure the old file is untouched and
// the temporary file is removed.
//
// Threads: any; two writers of the same path at once leave one of the two
// complete files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Result.h"
#include "platform/Status.h"

namespace bw {

// Fails with `failure_key`, `path` as %1 and the system's reason as %2.
// With `exclusive` an existing `path` is kept and the call fails with
// kFileExists (a file made at the same moment by another process wins).
Status SaveFileAtomically(const std::string& path, std::string_view bytes,
                          const std::string& failure_key,
                          bool exclusive = false);

// The whole of a regular file of at most `max_bytes`. Fails with
// `failure_key`, `path` as %1 and the reason as %2 when the file cannot be
// opened or read, is not a regular file, or is larger.
Result<std::string> ReadWholeFile(const std::string& path, size_t max_bytes,
                                  const std::string& failure_key);

// Keeps the file `path` as it is now under the name `copy` as well
// (replacing an older `copy`), without reading it: a second name for the
// same file, so that a file of any size is kept whole; the file gets mode
// 0600, as its next save would give it. Where the file
// system has no hard links, a copy of at most `max_copy_bytes` is written
// atomically instead. Fails with `failure_key`, `copy` (or `path`) as %1
// and the reason as %2.
Status KeepCopyOf(const std::string& path, const std::string& copy,
                  size_t max_copy_bytes, const std::string& failure_key);

// Removes the temporary files that saves of `path` left behind when they
// were killed before their rename ("<name>.tmp-XXXXXX" beside it, owned by
// this user, no longer locked by a save in progress), and returns how many
// it removed.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace bw
