/*
 * Empties a reused buffer and keeps its capacity, reallocating only when that capacity is too
 * small or far too large.
 */
#include "text/TextBuffer.h"

namespace quorvel::text {

void PrepareBuffer(Text& buffer, std::size_t size) {
    buffer.clear();
    const bool surplus = buffer.capacity() > size + size / 4 + 4096;
    if (buffer.capacity() >= size && !surplus) {
        return;
    }
    Text fresh;
    fresh.reserve(size + size / 64 + 64);
    buffer.swap(fresh);
}

} // namespace quorvel::text
