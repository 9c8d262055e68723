#include "store/NotesSearch.h"

#include "store/SectionScan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string.h> // memrchr
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace quorvel::store {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;
constexpr std::size_t kSmallestBuffer = 64;
constexpr std::size_t npos = std::string_view::npos;

// A needle that could match across a line break, or one with nothing to find, matches nothing.
bool IsSearchable(const SearchQuery& query) {
    return !query.needle.empty() && !text::HoldsLineBreak(query.needle);
}

bool IsCancelled(const SearchControl& control) {
    return control.cancelled != nullptr && control.cancelled->load(std::memory_order_relaxed);
}

std::size_t PositionOf(std::string_view bytes, const void* found) {
    return static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
}

// Whether more of a label's text follows the bytes handed over.
enum class TextGoesOn { Yes, No };

// Searches one label's text, handed over as consecutive pieces that each begin at a line start,
// and hands on every line that holds a match. Lines are counted only up to a match, or across a
// piece the text runs on from, so a text without a match costs the search alone. Borrows the
// query and the sink; owns the LineMatch it fills and hands out.
class LabelTextSearch {
public:
    LabelTextSearch(const SearchQuery& query, const MatchSink& sink) : query_(query), sink_(sink) {}

    void Begin(std::optional<Text> label) {
        match_.label = std::move(label);
        textPos_ = 0;
        counted_ = 0;
        lineNumber_ = 1;
    }

    // False when the sink stopped the search.
    bool Search(std::string_view bytes, TextGoesOn goesOn) {
        const std::size_t length = query_.needle.size();
        std::size_t found = text::FindText(bytes, query_.needle, 0, query_.sensitivity);
        while (found != npos) {
            const std::size_t lineBegin = LineBegin(bytes, found);
            const void* lf = std::memchr(bytes.data() + found, '\n', bytes.size() - found);
            const std::size_t lineEnd = lf != nullptr ? PositionOf(bytes, lf) : bytes.size();
            match_.matchStarts.clear();
            // The needle holds no line break, so every match before the LF lies in this line.
            while (found != npos && found < lineEnd) {
                match_.matchStarts.push_back(found - lineBegin);
                found = text::FindText(bytes, query_.needle, found + length, query_.sensitivity);
            }
            CountLinesUpTo(bytes, lineBegin);
            const bool crBreak = lf != nullptr && lineEnd > lineBegin && bytes[lineEnd - 1] == '\r';
            match_.lineNumber = lineNumber_;
            match_.lineStart = textPos_ + lineBegin;
            match_.line = bytes.substr(lineBegin, lineEnd - lineBegin - (crBreak ? 1 : 0));
            if (!sink_(match_)) {
                return false;
            }
        }
        if (goesOn == TextGoesOn::Yes) {
            CountLinesUpTo(bytes, bytes.size()); // the next piece starts counting from there
        }
        textPos_ += bytes.size();
        return true;
    }

private:
    static std::size_t LineBegin(std::string_view bytes, std::size_t pos) {
        const void* lf = ::memrchr(bytes.data(), '\n', pos);
        return lf != nullptr ? PositionOf(bytes, lf) + 1 : 0;
    }

    // pos lies within bytes, which begin at textPos_ in the text.
    void CountLinesUpTo(std::string_view bytes, std::size_t pos) {
        const std::size_t from = counted_ - textPos_;
        lineNumber_ += static_cast<std::size_t>(
            std::count(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
        counted_ = textPos_ + pos;
    }

    const SearchQuery& query_;
    const MatchSink& sink_;
    LineMatch match_;
    std::size_t textPos_ = 0; // where in the text the bytes handed over now begin
    std::size_t counted_ = 0; // the LFs before this position of the text are counted
    std::size_t lineNumber_ = 1;
};

// Where the bytes handed to DocumentScan::Run come from.
enum class Last { No, Yes }; // Yes: they run to the end of the document

// Walks a document handed over as consecutive views, each beginning at a line start, and
// searches the document's own text and each listed label's section once, in file order. It keeps
// what ListLabels would list so far (a header line's label, or the part before a zero byte or
// 0x1A, after which nothing more is listed) and which of those labels were searched: the first
// header line of a listed label is the one ReadSection reads. Owns those labels; borrows the
// query, the sink and the control.
class DocumentScan {
public:
    DocumentScan(const SearchQuery& query, const MatchSink& sink, const SearchControl& control)
        : control_(control), text_(query, sink), sink_(sink), query_(query) {
        text_.Begin(std::nullopt);
    }

    bool stopped() const { return stopped_; }

    // Searches the whole lines of view and gives back how many bytes it took; it keeps a line
    // until the two bytes after its break are there, which tell whether a header line follows.
    std::size_t Run(std::string_view view, Last last) {
        std::size_t cut = view.size();
        if (last == Last::No) {
            const void* lf =
                view.size() > 2 ? ::memrchr(view.data(), '\n', view.size() - 2) : nullptr;
            if (lf == nullptr) {
                return 0;
            }
            cut = PositionOf(view, lf) + 1;
        }
        std::size_t stopAt = npos;   // the listing's end within this view
        std::size_t zeroFreeEnd = 0; // no zero byte before it
        if (!listingEnded_) {
            stopAt = FirstStopByte(view.substr(0, cut));
            zeroFreeEnd = stopAt == npos ? cut : stopAt;
        }
        // Two bytes past the cut show a header line that starts right there.
        const std::string_view seen = view.substr(0, std::min(cut + 2, view.size()));
        for (std::size_t pos = 0; pos < cut && !stopped_;) {
            const std::size_t header = scan::FindHeaderishLine(seen, pos);
            const std::size_t bodyEnd = header == npos ? cut : header;
            const std::size_t zeroFree = std::clamp(zeroFreeEnd, pos, bodyEnd) - pos;
            if (!Body(view.substr(pos, bodyEnd - pos), header != npos, last, zeroFree)) {
                break;
            }
            if (header == npos || header == cut) {
                break;
            }
            pos = HeaderLine(view.substr(0, cut), header, stopAt);
        }
        if (stopAt != npos) {
            listingEnded_ = true;
        }
        return cut;
    }

private:
    enum class Reading { Text, Nothing };

    // The header line starting at header within the whole lines of view, the listing's end at
    // stopAt; gives back where the next line starts.
    std::size_t HeaderLine(std::string_view view, std::size_t header, std::size_t stopAt) {
        const void* lf = std::memchr(view.data() + header, '\n', view.size() - header);
        const std::size_t lineEnd = lf != nullptr ? PositionOf(view, lf) : view.size();
        std::string_view line = view.substr(header, lineEnd - header);
        if (lf != nullptr && line.ends_with('\r')) {
            line.remove_suffix(1); // the CR before the LF belongs to the break
        }
        std::optional<std::string_view> listed;
        if (!listingEnded_ && (stopAt == npos || stopAt >= lineEnd)) {
            listed = scan::LabelOfLine(line);
        } else if (!listingEnded_ && stopAt >= header) {
            // The listing ends inside this line: it takes the bytes before the stop, CR and all.
            listed = scan::LabelOfLine(view.substr(header, stopAt - header));
        }
        Header(line, listed);
        return lf != nullptr ? lineEnd + 1 : view.size();
    }

    static std::size_t FirstStopByte(std::string_view bytes) {
        const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
        const std::size_t limit = zero != nullptr ? PositionOf(bytes, zero) : bytes.size();
        const void* ctrlZ = std::memchr(bytes.data(), '\x1a', limit);
        if (ctrlZ != nullptr) {
            return PositionOf(bytes, ctrlZ);
        }
        return zero != nullptr ? limit : npos;
    }

    // Lines of the text being read; beforeHeader: a header line follows them, so their last
    // break is the header's. The first zeroFree bytes hold no zero byte.
    bool Body(std::string_view bytes, bool beforeHeader, Last last, std::size_t zeroFree) {
        if (reading_ != Reading::Text) {
            return true;
        }
        if (beforeHeader && bytes.ends_with('\n')) {
            bytes.remove_suffix(1);
            if (bytes.ends_with('\r')) {
                bytes.remove_suffix(1);
            }
        }
        TextGoesOn goesOn = beforeHeader || last == Last::Yes ? TextGoesOn::No : TextGoesOn::Yes;
        zeroFree = std::min(zeroFree, bytes.size());
        const void* zero = std::memchr(bytes.data() + zeroFree, '\0', bytes.size() - zeroFree);
        if (zero != nullptr) {
            // The text ends at its first zero byte, as ReadSection reads it.
            bytes = bytes.substr(0, PositionOf(bytes, zero));
            goesOn = TextGoesOn::No;
            reading_ = Reading::Nothing;
        }
        stopped_ = !text_.Search(bytes, goesOn);
        return !stopped_;
    }

    // line: a line beginning with "[#", without its break; listed: what the listing takes of it.
    void Header(std::string_view line, std::optional<std::string_view> listed) {
        reading_ = Reading::Nothing;
        const bool wholeHeader = line.size() > scan::kHeaderOpen.size() && line.ends_with(']');
        const std::string_view label = wholeHeader ? scan::LabelOfLine(line) : std::string_view();
        const bool listsItself = wholeHeader && listed == label;
        if (listed && !listsItself) {
            searched_.try_emplace(Text(*listed), false);
        }
        if (!wholeHeader) {
            return;
        }
        const auto entry = listsItself ? searched_.try_emplace(Text(label), false).first
                                       : searched_.find(Text(label));
        if (entry == searched_.end() || entry->second) {
            return; // not listed, or not the label's first header line
        }
        entry->second = true;
        if (control_.shown != nullptr && control_.shown->label == label) {
            stopped_ = !SearchLabelText(Text(label), control_.shown->text, query_, sink_);
            return;
        }
        text_.Begin(Text(label));
        reading_ = Reading::Text;
    }

    const SearchControl& control_;
    LabelTextSearch text_;
    const MatchSink& sink_;
    const SearchQuery& query_;
    Reading reading_ = Reading::Text; // the document's own text comes first
    bool listingEnded_ = false;
    bool stopped_ = false;
    std::unordered_map<Text, bool> searched_; // every label listed so far: searched yet?
};

// Reads up to room bytes into the buffer; 0 at the end, less than 0 when the read failed.
using Reader = std::function<long(char* into, std::size_t room)>;

// Feeds what the reader gives to a scan, in pieces of at most pieceSize bytes, through a buffer
// that keeps the line a piece ends inside. The buffer grows only for a line longer than itself.
SearchOutcome SearchStream(const Reader& read, std::size_t pieceSize, std::size_t sizeHint,
                           const SearchQuery& query, const MatchSink& sink,
                           const SearchControl& control) {
    DocumentScan scan(query, sink, control);
    std::size_t capacity = std::max(std::min(pieceSize, sizeHint + 1), kSmallestBuffer);
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t filled = 0;
    for (;;) {
        if (IsCancelled(control)) {
            return SearchOutcome::Cancelled;
        }
        if (filled == capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), buffer.get(), filled);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const long got = read(buffer.get() + filled, std::min(pieceSize, capacity - filled));
        if (got < 0) {
            return SearchOutcome::Unreadable;
        }
        const Last last = got == 0 ? Last::Yes : Last::No;
        filled += static_cast<std::size_t>(got);
        const std::size_t taken = scan.Run(std::string_view(buffer.get(), filled), last);
        if (scan.stopped() || last == Last::Yes) {
            return SearchOutcome::Searched;
        }
        std::memmove(buffer.get(), buffer.get() + taken, filled - taken);
        filled -= taken;
    }
}

} // namespace

SearchOutcome SearchContentInPieces(std::string_view content, std::size_t pieceSize,
                                    const SearchQuery& query, const MatchSink& sink,
                                    const SearchControl& control) {
    if (!IsSearchable(query)) {
        return SearchOutcome::Searched;
    }
    std::size_t given = 0;
    const Reader read = [&](char* into, std::size_t room) {
        const std::size_t take = std::min(room, content.size() - given);
        std::memcpy(into, content.data() + given, take);
        given += take;
        return static_cast<long>(take);
    };
    return SearchStream(read, std::max<std::size_t>(pieceSize, 1), content.size(), query, sink,
                        control);
}

SearchOutcome SearchContent(std::string_view content, const SearchQuery& query,
                            const MatchSink& sink, const SearchControl& control) {
    return SearchContentInPieces(content, kPieceSize, query, sink, control);
}

SearchOutcome SearchDocument(const Path& path, const SearchQuery& query, const MatchSink& sink,
                             const SearchControl& control) {
    // Non-blocking so that opening a FIFO cannot hang; it is refused as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return SearchOutcome::Unreadable;
    }
    struct stat info {};
    SearchOutcome outcome = SearchOutcome::Unreadable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const Reader read = [fd](char* into, std::size_t room) {
            for (;;) {
                const ssize_t got = ::read(fd, into, room);
                if (got >= 0 || errno != EINTR) {
                    return static_cast<long>(got);
                }
            }
        };
        outcome = IsSearchable(query)
                      ? SearchStream(read, kPieceSize, static_cast<std::size_t>(info.st_size),
                                     query, sink, control)
                      : SearchOutcome::Searched;
    }
    ::close(fd);
    return outcome;
}

bool SearchLabelText(const std::optional<Text>& label, std::string_view text,
                     const SearchQuery& query, const MatchSink& sink) {
    if (!IsSearchable(query)) {
        return true;
    }
    LabelTextSearch search(query, sink);
    search.Begin(label);
    return search.Search(text, TextGoesOn::No);
}

} // namespace quorvel::store
