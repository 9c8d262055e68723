#pragma once

#include "text/CodePage.h"

#include <cstddef>

// Buffers that are filled again and again with large texts of about the same size: a snapshot
// of the edit box per keystroke. Reusing one buffer saves faulting in fresh memory each time.
namespace quorvel::text {

// Empties buffer and makes room in it for size bytes. It grows with a little room rather than
// the standard doubling, so a large text costs about its own size, and gives back the surplus a
// much larger text left behind.
void PrepareBuffer(Text& buffer, std::size_t size);

} // namespace quorvel::text
