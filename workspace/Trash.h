#pragma once

#include "store/Path.h"

// The desktop's trash (the XDG trash that file managers show), for 删除文件.
namespace quorvel::workspace {

enum class TrashOutcome {
    Trashed,
    NoTrash, // no trash takes the file; it is where it was
    Failed,  // a missing file or a directory; or a file moved astray that could not come back
};

// Moves the file to the desktop's trash, making the home trash first where it is missing. A file
// Qt puts anywhere else is taken back.
TrashOutcome MoveToTrash(const store::Path& path);

} // namespace quorvel::workspace
