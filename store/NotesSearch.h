#pragma once

#include "store/Path.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Searching the notes: every label's text of a document, exactly as the window would show it,
// line by line. The labels are those ListLabels lists (file order, up to a zero byte or 0x1A); a
// label listed twice is searched once, in the text ReadSection gives it (up to its first zero
// byte). The bytes before the first line that begins with "[#" are the document's own text, up to
// its first zero byte and without the break before that line, and are searched too, without a
// label. Header lines belong to no text and are never matched. Lines end at LF, a CR before the
// LF belonging to the break. Matches are those FindText finds in a label's whole text, one after
// another, so they start and end on characters of that text.
namespace quorvel::store {

// What to look for; the caller owns it for the length of a search.
struct SearchQuery {
    Text needle; // never empty; a needle holding a line break matches nothing
    text::CaseSensitivity sensitivity = text::CaseSensitivity::IgnoreAsciiCase;
};

// One line that holds at least one match, handed to the sink, which copies what it keeps.
struct LineMatch {
    std::optional<Text> label;  // none: the document's own text before its first header line
    std::size_t lineNumber = 0; // 1-based, counted by LF within the label's text
    std::size_t lineStart = 0;  // the line's first byte within the label's text
    std::string_view line;      // the line's bytes, its break (LF or CR LF) left out
    std::vector<std::size_t> matchStarts; // within line, in order, without overlap
};

// Receives each matching line in file order; answers false to stop the search.
using MatchSink = std::function<bool(const LineMatch&)>;

// A label's text searched in place of its section on disk: the label being edited, with the
// text in the edit box, unsaved typing included.
struct ShownText {
    Text label;
    Text text;
};

// What a search may be told while it runs; the caller owns both pointees.
struct SearchControl {
    const std::atomic<bool>* cancelled = nullptr; // set from any thread; polled between pieces
    const ShownText* shown = nullptr;             // used when its label is one of the document's
};

enum class SearchOutcome {
    Searched,   // every label was searched (a sink's false also ends here)
    Unreadable, // missing, not a regular file, or a read failed; lines handed on before a read
                // failed part way stand, nothing was handed on otherwise
    Cancelled,
};

// Searches content, the bytes of a whole document.
SearchOutcome SearchContent(std::string_view content, const SearchQuery& query,
                            const MatchSink& sink, const SearchControl& control = {});

// Searches the document's file, reading it in pieces so that memory does not grow with its size
// (only with its longest line, which is held whole).
SearchOutcome SearchDocument(const Path& path, const SearchQuery& query, const MatchSink& sink,
                             const SearchControl& control = {});

// SearchContent with the content handed over in pieces of pieceSize bytes, the way SearchDocument
// reads a file, so that the edges of pieces can be checked to change nothing.
SearchOutcome SearchContentInPieces(std::string_view content, std::size_t pieceSize,
                                    const SearchQuery& query, const MatchSink& sink,
                                    const SearchControl& control = {});

// Searches one label's text alone, such as the edit box's; false when the sink stopped it.
bool SearchLabelText(const std::optional<Text>& label, std::string_view text,
                     const SearchQuery& query, const MatchSink& sink);

} // namespace quorvel::store
