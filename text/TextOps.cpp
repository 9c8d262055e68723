#include "text/TextOps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string.h> // memmem
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::text {
namespace {

constexpr std::size_t npos = std::string_view::npos;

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

bool IsAsciiLetter(char c) {
    const auto lower = static_cast<unsigned char>(static_cast<unsigned char>(c) | 0x20U);
    return lower >= 'a' && lower <= 'z';
}

bool IsHighByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80;
}

// Lowers every byte from A to Z, whatever character it belongs to. out may be in.
void FoldBytes(const char* in, std::size_t size, char* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Shifted so that A to Z land on the lowest 26 signed values: one comparison finds them.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + sizeof(__m128i) <= size; i += sizeof(__m128i)) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(bytes, _mm_and_si128(upper, caseBit)));
    }
#endif
    for (; i < size; ++i) {
        out[i] = LowerAscii(in[i]);
    }
}

// UTF-8: a byte that is no continuation byte always starts a character; a continuation byte does
// unless the lead byte before it takes it in.
bool StartsUtf8Character(std::string_view text, std::size_t pos) {
    if (pos == 0 || pos >= text.size() || !IsUtf8Continuation(text[pos])) {
        return true;
    }
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        if (!IsUtf8Continuation(text[pos - back])) {
            return CharLength(CodePage::Utf8, text, pos - back) <= back;
        }
    }
    return true; // no lead byte near enough to reach it
}

// Ignoring case, a needle up to this long is looked for directly; a longer one is searched for
// with memmem in the text folded one block at a time, small enough to stay in the cache between
// the fold and the search.
constexpr std::size_t kShortNeedle = 32;
constexpr std::size_t kFoldBlock = std::size_t{32} << 10;

// Finds a needle at character boundaries, one candidate after another: the bytes are found with
// memmem, or ignoring case by their first and last bytes (a long needle with memmem in folded
// blocks), and only at a candidate is it checked where characters begin. Borrows the haystack and
// the needle; owns the folded needle and block.
class Matcher {
public:
    // knownStart: a character start at or before every position Find is asked from.
    Matcher(std::string_view haystack, std::string_view needle, CaseSensitivity sensitivity,
            std::size_t knownStart)
        : haystack_(haystack), needle_(needle), knownStart_(knownStart) {
        folding_ = sensitivity == CaseSensitivity::IgnoreAsciiCase &&
                   std::any_of(needle.begin(), needle.end(), IsAsciiLetter);
        folded_.assign(needle);
        if (folding_) {
            FoldBytes(folded_.data(), folded_.size(), folded_.data());
        }
        if (folding_ && needle.size() > kShortNeedle) {
            block_.resize(std::min(kFoldBlock + needle.size() - 1, haystack.size()));
        }
        needleEndsWhole_ = codePage_ == CodePage::Utf8 || EndsOnWholeGbkCharacter(needle);
    }

    // The first match at or after from, or npos. Each call asks from at least where the last
    // match ended, or past the last position asked.
    std::size_t Find(std::size_t from) {
        while (from <= haystack_.size() && haystack_.size() - from >= needle_.size()) {
            const std::size_t candidate = folded_.size() <= kShortNeedle ? NextShortFolded(from)
                                          : !folding_                    ? NextCandidate(from)
                                                      : NextFoldedCandidate(from);
            if (candidate == npos) {
                return npos;
            }
            if (IsMatchAt(candidate)) {
                knownStart_ = candidate + needle_.size();
                return candidate;
            }
            from = candidate + 1;
        }
        return npos;
    }

private:
    static bool EndsOnWholeGbkCharacter(std::string_view bytes) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            if (IsHighByte(bytes[pos]) && pos + 1 == bytes.size()) {
                return false;
            }
            pos += IsHighByte(bytes[pos]) ? 2 : 1;
        }
        return true;
    }

    std::size_t NextCandidate(std::size_t from) const {
        const void* found = ::memmem(haystack_.data() + from, haystack_.size() - from,
                                     needle_.data(), needle_.size());
        return found == nullptr
                   ? npos
                   : static_cast<std::size_t>(static_cast<const char*>(found) - haystack_.data());
    }

    // A short needle is looked for by its first and last bytes, sixteen places at a time, each
    // byte compared in both cases where it is a letter and case is ignored; only where both agree
    // are the bytes between compared. A needle this short keeps that comparison cheap whatever the
    // text, and it beats memmem, whose set-up each call pays again.
    std::size_t NextShortFolded(std::size_t from) const {
        const std::size_t length = folded_.size();
        const std::size_t lastStart = haystack_.size() - length;
        const char* bytes = haystack_.data();
        std::size_t pos = from;
#if defined(__SSE2__)
        const auto caseBit = [this](char c) {
            return static_cast<char>(folding_ && IsAsciiLetter(c) ? 0x20 : 0);
        };
        const __m128i firstCase = _mm_set1_epi8(caseBit(folded_.front()));
        const __m128i first = _mm_set1_epi8(folded_.front());
        const __m128i lastCase = _mm_set1_epi8(caseBit(folded_.back()));
        const __m128i last = _mm_set1_epi8(folded_.back());
        for (; pos + sizeof(__m128i) <= lastStart + 1; pos += sizeof(__m128i)) {
            const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
            const __m128i tails =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos + length - 1));
            const __m128i both =
                _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstCase), first),
                              _mm_cmpeq_epi8(_mm_or_si128(tails, lastCase), last));
            for (auto found = static_cast<unsigned>(_mm_movemask_epi8(both)); found != 0;
                 found &= found - 1) {
                const std::size_t candidate = pos + static_cast<std::size_t>(__builtin_ctz(found));
                if (FoldedEqualAt(candidate)) {
                    return candidate;
                }
            }
        }
#endif
        for (; pos <= lastStart; ++pos) {
            if (FoldedEqualAt(pos)) {
                return pos;
            }
        }
        return npos;
    }

    bool FoldedEqualAt(std::size_t pos) const {
        if (!folding_) {
            return std::memcmp(haystack_.data() + pos, folded_.data(), folded_.size()) == 0;
        }
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            if (LowerAscii(haystack_[pos + i]) != folded_[i]) {
                return false;
            }
        }
        return true;
    }

    // Blocks start at multiples of kFoldBlock and run on for the needle's length less one, so a
    // match that starts in a block lies whole in its folded copy.
    std::size_t NextFoldedCandidate(std::size_t from) {
        const std::size_t length = folded_.size();
        while (from < haystack_.size() && haystack_.size() - from >= length) {
            const std::size_t blockStart = from - from % kFoldBlock;
            if (blockStart != blockStart_) {
                blockLength_ = std::min(kFoldBlock + length - 1, haystack_.size() - blockStart);
                FoldBytes(haystack_.data() + blockStart, blockLength_, block_.data());
                blockStart_ = blockStart;
            }
            const std::size_t offset = from - blockStart;
            if (blockLength_ - offset >= length) {
                const void* found =
                    ::memmem(block_.data() + offset, blockLength_ - offset, folded_.data(), length);
                if (found != nullptr) {
                    return blockStart + static_cast<std::size_t>(static_cast<const char*>(found) -
                                                                 block_.data());
                }
            }
            from = blockStart + kFoldBlock;
        }
        return npos;
    }

    bool IsMatchAt(std::size_t pos) {
        if (!StartsCharacter(pos)) {
            return false;
        }
        const std::size_t end = pos + needle_.size();
        const bool endsCharacter =
            end == haystack_.size() ||
            (codePage_ == CodePage::Utf8 ? StartsUtf8Character(haystack_, end) : needleEndsWhole_);
        return endsCharacter && (!folding_ || codePage_ == CodePage::Utf8 || TrailBytesEqual(pos));
    }

    // Code page 936: the run of bytes of 0x80 and more before pos, back to a byte below 0x80 (which
    // ends a character, alone or as a trail byte) or to the known start, pairs into characters; pos
    // starts one when the run is even. Whichever way, a later candidate can stop earlier.
    bool StartsCharacter(std::size_t pos) {
        if (codePage_ == CodePage::Utf8) {
            return StartsUtf8Character(haystack_, pos);
        }
        std::size_t runStart = pos;
        while (runStart > knownStart_ && IsHighByte(haystack_[runStart - 1])) {
            --runStart;
        }
        const bool starts = (pos - runStart) % 2 == 0;
        knownStart_ = starts ? pos : pos + 1;
        return starts;
    }

    // Code page 936, ignoring case: the candidate was found with trail bytes folded too, but a
    // two-byte character matches byte for byte only.
    bool TrailBytesEqual(std::size_t pos) const {
        std::size_t i = 0;
        while (i < needle_.size()) {
            if (!IsHighByte(needle_[i])) {
                ++i;
                continue;
            }
            if (i + 1 < needle_.size() && haystack_[pos + i + 1] != needle_[i + 1]) {
                return false;
            }
            i += 2;
        }
        return true;
    }

    std::string_view haystack_;
    std::string_view needle_;
    CodePage codePage_ = ActiveCodePage();
    bool folding_ = false;
    bool needleEndsWhole_ = true;
    std::size_t knownStart_ = 0;
    Text folded_; // the needle as compared: folded when case is ignored
    Text block_;
    std::size_t blockStart_ = npos;
    std::size_t blockLength_ = 0;
};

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
    if (needle.empty()) {
        return from <= haystack.size() ? from : npos;
    }
    Matcher matcher(haystack, needle, sensitivity, from);
    return matcher.Find(from);
}

std::int64_t SearchForward(std::string_view text, std::string_view needle, std::int64_t start,
                           CaseSensitivity sensitivity) {
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from >= text.size()) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    // Where the scan begins need not be a character start: the first candidate finds its own.
    Matcher matcher(text, needle, sensitivity, 0);
    const std::size_t found = matcher.Find(from);
    return found == npos ? -1 : static_cast<std::int64_t>(found) + 1;
}

Text ReplaceEvery(std::string_view text, std::string_view needle, std::string_view replacement,
                  CaseSensitivity sensitivity) {
    if (text.empty() || needle.empty()) {
        return Text(text);
    }
    Matcher matcher(text, needle, sensitivity, 0);
    std::vector<std::size_t> matches;
    for (std::size_t found = matcher.Find(0); found != npos;
         found = matcher.Find(found + needle.size())) {
        matches.push_back(found);
    }
    Text result;
    result.reserve(text.size() - matches.size() * needle.size() +
                   matches.size() * replacement.size());
    std::size_t copied = 0;
    for (const std::size_t match : matches) {
        result.append(text.substr(copied, match - copied));
        result.append(replacement);
        copied = match + needle.size();
    }
    result.append(text.substr(copied));
    return result;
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
