#pragma once

#include "store/FileIo.h"

// Where `cmake --install` (and so the Debian package) puts the program's files, found from the
// directory of the running executable, so that a tree installed under any prefix finds its own.
namespace quorvel::store {

// The directory of /proc/self/exe (links resolved by the kernel), or "" when it cannot be read.
Path ExecutableDirectory();

// The user guide an installed program ships: <prefix>/share/doc/quorvel/GUIDE.md for a program
// in <prefix>/bin. The path is built, not checked; "" for an unknown directory.
Path InstalledGuidePath(const Path& executableDirectory);

// Whether the executable sits in an installed tree: its desktop entry is where the install puts
// it (<prefix>/share/applications/quorvel.desktop). A build or a portable copy has none.
enum class Placement { Installed, Loose };
Placement PlacementOf(const Path& executableDirectory);

} // namespace quorvel::store
