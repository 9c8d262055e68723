#include "store/SettingsLocation.h"

#include "store/InstallLayout.h"

#include <cstdlib>

namespace quorvel::store {
namespace {

// The directory, one "/" and the name; "" when there is no directory to put it in.
Path InDirectory(Path directory, std::string_view name) {
    if (directory.empty()) {
        return {};
    }
    while (!directory.empty() && directory.back() == '/') {
        directory.pop_back(); // "/" itself becomes "" and gets its slash back below
    }
    return directory + "/" + std::string(name);
}

bool IsAbsolute(const Path& path) {
    return !path.empty() && path.front() == '/';
}

Path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? Path(value) : Path();
}

// A directory the program may keep its settings in. An installed program's folder (/usr/bin, or a
// prefix's bin/) is never one, even where its user, root or the owner of ~/.local, could write it;
// nor is a folder without any write bit.
bool IsPortableDirectory(const Path& directory) {
    return MayWrite(directory) && PlacementOf(directory) == Placement::Loose;
}

} // namespace

Path SettingsFilePath(const SettingsEnvironment& environment) {
    Path beside = InDirectory(environment.executableDirectory, kSettingsFileName);
    if (!beside.empty() &&
        (FileExists(beside) || IsPortableDirectory(environment.executableDirectory))) {
        return beside;
    }
    if (IsAbsolute(environment.xdgConfigHome)) {
        return InDirectory(InDirectory(environment.xdgConfigHome, "quorvel"), kSettingsFileName);
    }
    if (IsAbsolute(environment.home)) {
        return InDirectory(InDirectory(environment.home, ".config/quorvel"), kSettingsFileName);
    }
    return beside; // nowhere better: reads give defaults and writes fail quietly
}

Path LabelIndexFilePath(const SettingsEnvironment& environment) {
    if (IsAbsolute(environment.xdgCacheHome)) {
        return InDirectory(InDirectory(environment.xdgCacheHome, "quorvel"), kLabelIndexFileName);
    }
    if (IsAbsolute(environment.home)) {
        return InDirectory(InDirectory(environment.home, ".cache/quorvel"), kLabelIndexFileName);
    }
    return {};
}

SettingsEnvironment CurrentSettingsEnvironment() {
    SettingsEnvironment environment;
    environment.executableDirectory = ExecutableDirectory();
    environment.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    environment.xdgCacheHome = Environment("XDG_CACHE_HOME");
    environment.home = Environment("HOME");
    return environment;
}

} // namespace quorvel::store
