// The temporary files of atomic writes: named ".qs-" + 16 hex digits + ".tmp" beside the file they
// replace, and locked (flock) by their writer until they have their final name, so that the
// start-up sweep of any instance, with any data folder, tells a write under way from one cut
// short: only the second leaves an unlocked temporary behind. A sweep removes a temporary only
// while it holds its lock, and a writer writes into one only once it holds the lock and finds its
// temporary still under its name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "services/fs/fd.h"

namespace qs::services::fs {

struct Temporary {
  Fd fd;  // open for writing, and holding the lock
  std::string name;
};

/// A new temporary file in the folder `dir` with `mode` (before the umask). Sets errno and answers
/// nothing when the folder takes no new file.
[[nodiscard]] std::optional<Temporary> make_temporary(int dir, mode_t mode);

}  // namespace qs::services::fs
