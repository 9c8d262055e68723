#include "text/TextOps.h"

#include <cstdint>
#include <cstring>

namespace quorvel::text {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The end of the stretch of bytes below 0x80 that starts at pos, eight bytes at a time while
// it lasts.
std::size_t SingleByteStretchEnd(std::string_view value, std::size_t pos) {
    while (pos + sizeof(std::uint64_t) <= value.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, value.data() + pos, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
        pos += sizeof word;
    }
    while (pos < value.size() && static_cast<unsigned char>(value[pos]) < 0x80) {
        ++pos;
    }
    return pos;
}

// Only a byte below 0x80 can be a letter, and one that starts a character is a character of its
// own. In UTF-8 no byte of a multi-byte character is below 0x80, so every byte maps on its own,
// in a loop the compiler vectorises. In code page 936 a trail byte may be below 0x80: the walk
// maps each stretch of single bytes at once and steps over the characters between them.
template <typename ByteMap> Text MapSingleByteChars(std::string_view value, ByteMap map) {
    Text result(value);
    const CodePage codePage = ActiveCodePage();
    if (codePage == CodePage::Utf8) {
        for (char& c : result) {
            c = map(c);
        }
        return result;
    }
    for (std::size_t pos = 0; pos < result.size();) {
        const std::size_t end = SingleByteStretchEnd(result, pos);
        for (; pos < end; ++pos) {
            result[pos] = map(result[pos]);
        }
        if (pos < result.size()) {
            pos += CharLength(codePage, result, pos);
        }
    }
    return result;
}

// Leaves every byte of 0x80 or more as it is.
char LowerAscii(char c) {
    return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c | 0x20) : c;
}
char UpperAscii(char c) {
    return static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c & ~0x20) : c;
}

} // namespace

Text ToAsciiLower(std::string_view value) {
    return MapSingleByteChars(value, [](char c) { return LowerAscii(c); });
}

Text ToAsciiUpper(std::string_view value) {
    return MapSingleByteChars(value, [](char c) { return UpperAscii(c); });
}

bool EqualText(std::string_view a, std::string_view b, CaseSensitivity sensitivity) {
    if (a.size() != b.size()) {
        return false;
    }
    if (sensitivity == CaseSensitivity::Exact) {
        return a == b;
    }
    return ToAsciiLower(a) == ToAsciiLower(b);
}

std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from,
                     CaseSensitivity sensitivity) {
    if (sensitivity == CaseSensitivity::IgnoreAsciiCase) {
        // Folding keeps every byte in its place, so positions in the folded copies are the same.
        const Text foldedHaystack = ToAsciiLower(haystack);
        const Text foldedNeedle = ToAsciiLower(needle);
        return FindText(foldedHaystack, foldedNeedle, from, CaseSensitivity::Exact);
    }
    if (needle.size() > haystack.size()) {
        return std::string_view::npos;
    }
    std::size_t pos = from;
    while (pos + needle.size() <= haystack.size()) {
        // Jump to the next byte-wise candidate, then walk characters up to it so that a match
        // starting on a trail byte is never taken.
        const std::size_t candidate = haystack.find(needle, pos);
        if (candidate == std::string_view::npos) {
            return std::string_view::npos;
        }
        while (pos < candidate) {
            pos += CharLength(haystack, pos);
        }
        if (pos == candidate) {
            return candidate;
        }
    }
    return std::string_view::npos;
}

std::size_t FindLastChar(std::string_view haystack, char c) {
    std::size_t found = std::string_view::npos;
    for (std::size_t pos = 0; pos < haystack.size();) {
        const std::size_t length = CharLength(haystack, pos);
        if (length == 1 && haystack[pos] == c) {
            found = pos;
        }
        pos += length;
    }
    return found;
}

std::vector<std::string_view> SplitText(std::string_view value, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t pieceStart = 0;
    for (std::size_t pos = 0; pos < value.size();) {
        const std::size_t length = CharLength(value, pos);
        if (length == 1 && value[pos] == separator) {
            pieces.push_back(value.substr(pieceStart, pos - pieceStart));
            pieceStart = pos + 1;
        }
        pos += length;
    }
    pieces.push_back(value.substr(pieceStart));
    return pieces;
}

bool HoldsLineBreak(std::string_view value) {
    return value.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view CutAtCharBoundary(std::string_view value, std::size_t maxBytes) {
    if (value.size() <= maxBytes) {
        return value;
    }
    std::size_t end = 0;
    while (end < value.size()) {
        const std::size_t next = end + CharLength(value, end);
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return value.substr(0, end);
}

} // namespace quorvel::text
