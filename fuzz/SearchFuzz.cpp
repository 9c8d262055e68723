// Searches a random document for a random needle and compares the lines found, whole, read in
// pieces of a random size and from a file, with a plain reference made of ListLabels, ReadSection
// and FindText: each listed label once, in its ReadSection text, the document's own text first.
//
// Input layout (every part may be cut short; missing bytes read as zero):
//   byte 0       bit 0: code page 936 instead of UTF-8; bit 1: ignore ASCII case;
//                bit 2: a shown text stands in for one label's section
//   byte 1       the size of the pieces (0: one piece of 1 MiB)
//   then         the needle (a length byte and its bytes); with bit 2, the shown label and its
//                text (each a length byte and its bytes); the rest is the document
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "store/Document.h"
#include "store/NotesSearch.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::fuzz {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string Render(const store::LineMatch& match) {
    std::string out = match.label ? "L" + *match.label : "-";
    out += "|" + std::to_string(match.lineNumber) + "|" + std::to_string(match.lineStart) + "|" +
           std::string(match.line) + "|";
    for (const std::size_t start : match.matchStarts) {
        out += std::to_string(start) + ",";
    }
    return out;
}

// The lines of one text holding a match, found by FindText from the text's start.
void ReferenceLines(const std::optional<std::string>& label, std::string_view text,
                    const store::SearchQuery& query, std::vector<std::string>& out) {
    if (query.needle.empty() || text::HoldsLineBreak(query.needle)) {
        return;
    }
    std::map<std::size_t, store::LineMatch> lines; // by line start
    for (std::size_t found = text::FindText(text, query.needle, 0, query.sensitivity);
         found != npos; found = text::FindText(text, query.needle, found + query.needle.size(),
                                               query.sensitivity)) {
        const std::size_t lf = text.rfind('\n', found == 0 ? npos : found - 1);
        const std::size_t begin = found == 0 || lf == npos ? 0 : lf + 1;
        store::LineMatch& line = lines[begin];
        if (line.matchStarts.empty()) {
            std::size_t end = text.find('\n', found);
            if (end != npos && end > begin && text[end - 1] == '\r') {
                --end;
            }
            line.label = label;
            line.lineStart = begin;
            line.lineNumber =
                1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + begin, '\n'));
            line.line = text.substr(begin, (end == npos ? text.size() : end) - begin);
        }
        line.matchStarts.push_back(found - begin);
    }
    for (const auto& [begin, line] : lines) {
        out.push_back(Render(line));
    }
}

// Start of the first whole line equal to header, lines split at LF with a CR before it dropped.
std::size_t FirstLineEqualTo(std::string_view content, std::string_view header) {
    for (std::size_t begin = 0; begin <= content.size();) {
        std::size_t end = content.find('\n', begin);
        const std::size_t next = end == npos ? npos : end + 1;
        if (end == npos) {
            end = content.size();
        } else if (end > begin && content[end - 1] == '\r') {
            --end;
        }
        if (content.substr(begin, end - begin) == header) {
            return begin;
        }
        if (next == npos) {
            break;
        }
        begin = next;
    }
    return npos;
}

// The document's own text: the bytes before the first line that begins with "[#", less the break
// before that line, up to the first zero byte.
std::string_view OwnText(std::string_view content) {
    std::size_t end = content.size();
    for (std::size_t at = content.find("[#"); at != npos; at = content.find("[#", at + 1)) {
        if (at == 0 || content[at - 1] == '\n') {
            end = at == 0 ? 0 : at - 1;
            if (end > 0 && content[end - 1] == '\r') {
                --end;
            }
            break;
        }
    }
    const std::string_view own = content.substr(0, end);
    return own.substr(0, own.find('\0'));
}

std::vector<std::string> Reference(const std::string& path, std::string_view content,
                                   const store::SearchQuery& query,
                                   const std::optional<store::ShownText>& shown) {
    std::vector<std::string> out;
    ReferenceLines(std::nullopt, OwnText(content), query, out);
    std::map<std::size_t, std::string> byPosition; // each read label at its header line
    for (const std::string& label : store::ListLabels(path)) {
        const std::size_t at = FirstLineEqualTo(content, "[#" + label + "]");
        if (at != npos) {
            byPosition.emplace(at, label);
        }
    }
    for (const auto& [at, label] : byPosition) {
        const store::SectionRead read = store::ReadSection(path, label);
        QUORVEL_CHECK(read.found);
        const bool isShown = shown && shown->label == label;
        ReferenceLines(label, isShown ? std::string_view(shown->text) : read.text, query, out);
    }
    return out;
}

} // namespace

int RunSearchInput(const std::uint8_t* data, std::size_t size) {
    InputReader in(data, size);
    Trail().clear();
    const std::uint8_t flags = in.Byte();
    const CodePageScope codePage((flags & 1) != 0 ? CodePage::Gbk : CodePage::Utf8);
    const std::size_t pieceSize = in.Byte();
    store::SearchQuery query;
    query.needle = in.ShortBytes();
    query.sensitivity =
        (flags & 2) != 0 ? text::CaseSensitivity::IgnoreAsciiCase : text::CaseSensitivity::Exact;
    std::optional<store::ShownText> shown;
    if ((flags & 4) != 0) {
        shown = store::ShownText{in.ShortBytes(), in.ShortBytes()};
    }
    const std::string content = in.Bytes(size);
    Note("needle " + Escaped(query.needle) + " pieces " + std::to_string(pieceSize));
    Note("document " + Escaped(content, 400));

    const std::string path = ScratchDir::Path() + "/doc.txt";
    WriteWhole(path, content);
    const std::vector<std::string> expected = Reference(path, content, query, shown);

    const store::SearchControl control{nullptr, shown ? &*shown : nullptr};
    std::vector<std::string> got;
    const store::MatchSink sink = [&got](const store::LineMatch& match) {
        got.push_back(Render(match));
        return true;
    };
    QUORVEL_CHECK(store::SearchContent(content, query, sink, control) ==
                  store::SearchOutcome::Searched);
    QUORVEL_CHECK(got == expected);
    got.clear();
    if (pieceSize != 0) {
        store::SearchContentInPieces(content, pieceSize, query, sink, control);
        QUORVEL_CHECK(got == expected);
        got.clear();
    }
    QUORVEL_CHECK(store::SearchDocument(path, query, sink, control) ==
                  store::SearchOutcome::Searched);
    QUORVEL_CHECK(got == expected);
    RemoveFile(path);
    return 0;
}

} // namespace quorvel::fuzz

#ifndef QUORVEL_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quorvel::fuzz::RunSearchInput(data, size);
}
#endif
