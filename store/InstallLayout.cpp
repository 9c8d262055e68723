#include "store/InstallLayout.h"

#include "store/Path.h"

#include <array>
#include <climits>
#include <filesystem>
#include <unistd.h>

// QUORVEL_GUIDE_FROM_BINDIR and QUORVEL_DESKTOP_ENTRY_FROM_BINDIR come from the build: the install
// folders relative to the bin folder ("../share/doc/quorvel/GUIDE.md" with the usual ones).

namespace quorvel::store {
namespace {

// The directory joined with a relative path, ".." taken off the directory itself, so that the
// guide's address reads /usr/share/... rather than /usr/bin/../share/...
Path Beside(const Path& executableDirectory, std::string_view relative) {
    if (executableDirectory.empty()) {
        return {};
    }
    return (std::filesystem::path(executableDirectory) / relative).lexically_normal().string();
}

} // namespace

Path ExecutableDirectory() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    const Path executable(buffer.data(), static_cast<std::size_t>(length));
    // The kernel names it by an absolute path; any other answer leaves the directory unknown.
    if (executable.find('/') == Path::npos) {
        return {};
    }
    return DirectoryOf(executable);
}

Path InstalledGuidePath(const Path& executableDirectory) {
    return Beside(executableDirectory, QUORVEL_GUIDE_FROM_BINDIR);
}

Placement PlacementOf(const Path& executableDirectory) {
    const Path entry = Beside(executableDirectory, QUORVEL_DESKTOP_ENTRY_FROM_BINDIR);
    return !entry.empty() && FileExists(entry) ? Placement::Installed : Placement::Loose;
}

} // namespace quorvel::store
