#pragma once

#include "text/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Searches, splits and case conversions over Text. Each steps by CharLength in the active code
// page, so none of them matches, folds or cuts inside a character; only HoldsLineBreak looks at
// bytes.
namespace quorvel::text {

// How a comparison or search treats ASCII letters; chosen by the caller on each call.
enum class CaseSensitivity { Exact, IgnoreAsciiCase };

// A document's style of line break, which the breaks written into it follow.
enum class LineBreak { CrLf, Lf };

// Folds only the single-byte ASCII letters; bytes of multi-byte characters stay as they are.
Text ToAsciiLower(std::string_view value);
Text ToAsciiUpper(std::string_view value);

bool EqualText(std::string_view a, std::string_view b, CaseSensitivity sensitivity);

// First match of needle at or after from that starts and ends on character boundaries, or npos.
// from must itself be a character start (0 always is).
std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from,
                     CaseSensitivity sensitivity = CaseSensitivity::Exact);

// The find window's search: the 1-based position of the first match of needle that begins at or
// after byte start - 1 (0-based; from 0 when start <= 1), or -1. Matches start and end on the
// characters of the whole text, so a start inside a character moves on to the next one. An empty
// needle gives 1 while a byte remains from there, else -1. The search never wraps.
std::int64_t SearchForward(std::string_view text, std::string_view needle, std::int64_t start,
                           CaseSensitivity sensitivity);

// Every match of needle, from left to right and without overlap, replaced by replacement; what a
// replacement puts in is never searched again. An empty text or needle gives the text unchanged.
Text ReplaceEvery(std::string_view text, std::string_view needle, std::string_view replacement,
                  CaseSensitivity sensitivity);

// Position of the last single-byte character equal to c, or npos.
std::size_t FindLastChar(std::string_view haystack, char c);

// The pieces between the single-byte separators, empty pieces included.
std::vector<std::string_view> SplitText(std::string_view value, char separator);

// True when the value holds a CR or LF byte. Bytes, not characters: a file's lines, the settings
// file's values and the file system break at every such byte, even one a lead byte would take in.
bool HoldsLineBreak(std::string_view value);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string_view CutAtCharBoundary(std::string_view value, std::size_t maxBytes);

} // namespace quorvel::text
