#pragma once

#include "text/CodePage.h"

#include <string>

// Paths are the file system's bytes, exactly as given, and are split as the file system splits
// them: at "/" bytes, and a file name's extension at its last "." byte. Neither byte is ever part
// of a character of more than one byte, in UTF-8 or in code page 936, so the split is the same
// whatever the code page of the texts, and a UTF-8 name on disk splits right in code page 936
// mode too.
namespace quorvel::store {

using Path = std::string;

// The directory the file system finds the last component in: everything before the last "/",
// "/" for a component right under the root, "." (the working directory) when there is no "/".
Path DirectoryOf(const Path& path);

// Everything after the last "/" byte; the whole path when there is none.
Path FileNameOf(const Path& path);

// A path split at its last "/"; the caller owns both parts.
struct SplitPathResult {
    Path directory; // up to and including that "/", or "" when there is none
    Text fileName;
};
SplitPathResult SplitPath(const Path& path);

// The file name of SplitPath without its last extension (from its last "."):
// "a.b.txt" gives "a.b", a name without a dot stays whole, and a dot-file such as ".txt" gives "".
Text DocumentBaseName(const Path& path);

} // namespace quorvel::store
