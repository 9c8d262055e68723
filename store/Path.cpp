/*
 * Splits a path at its last "/" byte, and a file name at its last "." byte, into directory, file
 * name and base name.
 */
#include "store/Path.h"

namespace quorvel::store {

Path DirectoryOf(const Path& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == Path::npos) {
        return ".";
    }
    // "/etc" gives "/" rather than an empty directory; "a/b" gives "a".
    return slash == 0 ? Path("/") : path.substr(0, slash);
}

Path FileNameOf(const Path& path) {
    const std::size_t slash = path.rfind('/');
    return slash == Path::npos ? path : path.substr(slash + 1);
}

SplitPathResult SplitPath(const Path& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == Path::npos) {
        return {Path(), path};
    }
    // "a/b" gives "a/" and "b", so the two parts join back to the whole path.
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

Text DocumentBaseName(const Path& path) {
    const Text name = SplitPath(path).fileName;
    const std::size_t dot = name.rfind('.');
    return dot == Text::npos ? name : name.substr(0, dot);
}

} // namespace quorvel::store
