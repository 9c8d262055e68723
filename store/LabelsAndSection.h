#pragma once

#include "store/Document.h"
#include "store/FileIo.h"

#include <cstddef>
#include <vector>

// A document's labels and one label's section from a single pass over the file, as start-up
// needs them for the current document: ListLabels and ReadSection give the same results, but each
// reads the whole file, and a large document would be read twice.
namespace quorvel::store {

// What one pass found; the caller owns it, and nothing refers back to the file.
struct LabelsAndSection {
    std::vector<Text> labels; // as ListLabels gives them
    SectionRead section;      // as ReadSection gives it
};

// The file is read in pieces of chunkSize bytes through one buffer, which grows only for a line
// longer than that; nothing holds the whole file at once unless the section is that long.
inline constexpr std::size_t kLabelsAndSectionChunk = std::size_t{1} << 20;
LabelsAndSection ReadLabelsAndSection(const Path& path, const Text& label,
                                      std::size_t chunkSize = kLabelsAndSectionChunk);

} // namespace quorvel::store
