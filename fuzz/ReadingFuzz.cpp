// Reads a random document the ways the store reads it (a mapping of the whole file, a mapping one
// page at a time, a copy when a writer holds the lock) and compares every result with the plain
// model in DocumentModel.h and with the string-based reading the store used before: the whole
// file copied into memory and scanned there.
//
// Input layout (every part may be cut short; missing bytes read as zero):
//   byte 0       bit 0: code page 936 instead of UTF-8; bit 1: read while a writer holds the lock
//   bytes 1-2    the length of the filler put before the rest (modulo two pages), so that the
//                interesting bytes fall across a page boundary
//   byte 3       the filler (modulo 4): ordinary text, line feeds, CR LF lines, header lines
//   bytes 4-5    length L of the rest of the file (little endian), then L bytes of it
//   then         up to 8 labels to read: one byte, an index into the label pool, or, with bit 7
//                set, a length byte and that many bytes
#include "fuzz/DocumentModel.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "store/Document.h"
#include "store/FileIo.h"
#include "store/FileView.h"
#include "store/SectionScan.h"
#include "text/CodePage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace quorvel::fuzz {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kMaxReads = 8;

constexpr std::array kLabels{
    ""sv,     "a"sv,     "A"sv,  "f"sv,  "[#"sv,           "a]"sv,
    "]"sv,    "x"sv,     "\r"sv, " a"sv, "\xE4\xB8\xAD"sv, "\xD6\xD0"sv,
    "\x81"sv, "a\x81"sv,
};

// Lines that repeat to fill the space before the input's own bytes.
constexpr std::array kFillers{"some text "sv, "\n"sv, "line\r\n"sv, "[#f]\r\nfill\r\n"sv};

std::string Filler(std::size_t length, std::string_view unit) {
    std::string filler;
    while (filler.size() < length) {
        filler.append(unit);
    }
    filler.resize(length);
    return filler;
}

std::string PickLabel(InputReader& in) {
    const std::uint8_t choice = in.Byte();
    if ((choice & 0x80) != 0) {
        return in.ShortBytes();
    }
    return std::string(kLabels[choice % kLabels.size()]);
}

// The reading the store did before: the whole file copied into memory, then scanned.
store::SectionRead ReadSectionFromCopy(const std::string& path, const std::string& label) {
    const std::optional<Text> file = store::ReadFile(path);
    if (!file) {
        return {};
    }
    const std::string_view content = *file;
    const Text header = store::scan::HeaderOf(label);
    const std::size_t at =
        store::scan::FindHeaderLine(content, header, 0, text::CaseSensitivity::Exact);
    if (at == store::scan::npos) {
        return {};
    }
    const store::scan::SectionSpan span = store::scan::LocateSection(content, at, header.size());
    store::SectionRead read;
    read.found = true;
    if (span.textEnd > span.textBegin) {
        read.text = store::scan::UpToZeroByte(
            content.substr(span.textBegin, span.textEnd - span.textBegin));
    }
    return read;
}

bool Same(const store::SectionRead& a, const store::SectionRead& b) {
    return a.found == b.found && a.text == b.text;
}

// The listing ListLabels makes, from pieces of one page each.
std::vector<Text> ListLabelsByPages(const std::string& path) {
    store::scan::LabelCollector collector;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const store::MappedFeedOutcome outcome = store::FeedMappedFile(
        path, [&](std::string_view bytes) { return collector.Feed(bytes); }, page);
    QUORVEL_CHECK(outcome != store::MappedFeedOutcome::ReadFailed);
    if (outcome == store::MappedFeedOutcome::Unmappable) {
        return store::ListLabels(path); // a writer holds the lock: the listing reads a copy
    }
    return collector.Finish();
}

void CheckView(const std::string& path, const model::Document& doc, bool writerHoldsLock) {
    const std::optional<store::FileView> view =
        store::FileView::Open(path, store::ViewLock::TakeShared);
    QUORVEL_CHECK(view.has_value());
    QUORVEL_CHECK(view->bytes() == doc.bytes);
    // Mapped exactly when no writer holds the lock and there is something to map.
    QUORVEL_CHECK(view->isMapped() == (!writerHoldsLock && !doc.bytes.empty()));
}

} // namespace

int RunReadingInput(const std::uint8_t* data, std::size_t size) {
    Trail().clear();
    InputReader in(data, size);
    const std::uint8_t flags = in.Byte();
    const CodePageScope codePage((flags & 1) != 0 ? CodePage::Gbk : CodePage::Utf8);
    const bool writerHoldsLock = (flags & 2) != 0;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t fillerLength = in.Length16() % (2 * page);
    const std::string_view fillerUnit = kFillers[in.Byte() % kFillers.size()];
    model::Document doc{true, Filler(fillerLength, fillerUnit)};
    doc.bytes += in.Bytes(in.Length16());
    Note(std::string((flags & 1) != 0 ? "code page 936, " : "UTF-8, ") +
         (writerHoldsLock ? "writer holds the lock, " : "") + "file " + Escaped(doc.bytes));

    const std::string path = ScratchDir::Path() + "/doc.txt";
    WriteWhole(path, doc.bytes);
    {
        // A writer of this store in the middle of its change: readers must not map the file.
        std::optional<store::FileLock> writer;
        if (writerHoldsLock) {
            writer.emplace(path, store::LinkRule::FollowLinks);
            QUORVEL_CHECK(writer->outcome() == store::IoOutcome::Done);
        }
        CheckView(path, doc, writerHoldsLock);
        const std::vector<std::string> expected = model::ListLabels(doc);
        Note("ListLabels");
        QUORVEL_CHECK(store::ListLabels(path) == expected);
        Note("ListLabels by pages");
        QUORVEL_CHECK(ListLabelsByPages(path) == expected);
        for (std::size_t read = 0; read < kMaxReads && !in.empty(); ++read) {
            const std::string label = PickLabel(in);
            Note("ReadSection " + Escaped(label));
            const store::SectionRead actual = store::ReadSection(path, label);
            QUORVEL_CHECK(Same(actual, model::ReadSection(doc, label)));
            QUORVEL_CHECK(Same(actual, ReadSectionFromCopy(path, label)));
        }
    }
    RemoveFile(path);
    return 0;
}

} // namespace quorvel::fuzz

#ifndef QUORVEL_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quorvel::fuzz::RunReadingInput(data, size);
}
#endif
