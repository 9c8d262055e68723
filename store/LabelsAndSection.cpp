#include "store/LabelsAndSection.h"

#include "store/SectionScan.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::store {
namespace {

// Finds the label's section in whole lines handed over in file order, each piece starting at a
// line start, and keeps its text. The rules are ReadSection's: the first exact header line, the
// text from after its break to the break before the next line that begins with "[#".
class SectionFinder {
public:
    explicit SectionFinder(const Text& label) : header_(scan::HeaderOf(label)) {}

    bool IsDone() const { return stage_ == Stage::Done; }

    // lines: whole lines, the last one unfinished only at the end of the file.
    void Take(std::string_view lines) {
        if (!firstBreak_) {
            firstBreak_ = scan::FirstBreakOf(lines);
        }
        std::size_t from = 0;
        if (stage_ == Stage::Seeking) {
            const std::size_t at =
                scan::FindHeaderLine(lines, header_, 0, text::CaseSensitivity::Exact);
            if (at == scan::npos) {
                return;
            }
            from = at + header_.size();
            if (lines.substr(from, 2) == "\r\n") {
                from += 2;
            } else if (lines.substr(from, 1) == "\n") {
                from += 1;
                lineBreak_ = text::LineBreak::Lf;
            } else {
                lineBreak_ =
                    firstBreak_.value_or(text::LineBreak::CrLf); // the header ends the file
            }
            stage_ = Stage::Capturing;
            found_ = true;
        }
        if (stage_ != Stage::Capturing) {
            return;
        }
        const std::size_t next = scan::FindHeaderishLine(lines, from);
        if (next == scan::npos) {
            text_.append(lines.substr(from));
            return;
        }
        text_.append(lines.substr(from, next - from));
        // The break before the next header line is no part of the text: its LF, and a CR before
        // that LF. Pieces end after an LF, so the break may close an earlier piece.
        if (!text_.empty() && text_.back() == '\n') {
            text_.pop_back();
            if (!text_.empty() && text_.back() == '\r') {
                text_.pop_back();
            }
        }
        stage_ = Stage::Done;
    }

    SectionRead Finish() {
        SectionRead read;
        read.found = found_;
        read.lineBreak = lineBreak_;
        if (found_) {
            text_.resize(scan::UpToZeroByte(text_).size());
            read.text = std::move(text_);
        }
        return read;
    }

private:
    enum class Stage { Seeking, Capturing, Done };

    Text header_;
    Stage stage_ = Stage::Seeking;
    bool found_ = false;
    std::optional<text::LineBreak> firstBreak_; // the file's first break, once a line has one
    text::LineBreak lineBreak_ = text::LineBreak::CrLf;
    Text text_;
};

// One past the last LF of bytes, or 0 when there is none.
std::size_t AfterLastLineFeed(std::string_view bytes) {
    const void* found = bytes.empty() ? nullptr : ::memrchr(bytes.data(), '\n', bytes.size());
    return found == nullptr
               ? 0
               : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
}

} // namespace

LabelsAndSection ReadLabelsAndSection(const Path& path, const Text& label, std::size_t chunkSize) {
    chunkSize = chunkSize == 0 ? kLabelsAndSectionChunk : chunkSize;
    // Non-blocking so that opening a FIFO cannot hang; it is refused as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {};
    }

    scan::LabelCollector collector;
    bool listing = true;
    SectionFinder finder(label);
    bool readFailed = false;
    // The buffer holds the unfinished last line of what was read so far at its front, followed by
    // the next piece, so that the finder always gets whole lines.
    Text buffer;
    std::size_t kept = 0;
    for (;;) {
        if (buffer.size() < kept + chunkSize) {
            buffer.resize(kept + chunkSize);
        }
        const ssize_t got = ::read(fd, buffer.data() + kept, chunkSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            readFailed = true;
            break;
        }
        const std::string_view fresh(buffer.data() + kept, static_cast<std::size_t>(got));
        if (listing && !fresh.empty()) {
            listing = collector.Feed(fresh);
        }
        const bool atEnd = got == 0;
        const std::string_view held(buffer.data(), kept + fresh.size());
        const std::size_t whole = atEnd ? held.size() : AfterLastLineFeed(held);
        if (!finder.IsDone() && whole > 0) {
            finder.Take(held.substr(0, whole));
        }
        if (atEnd || (!listing && finder.IsDone())) {
            break;
        }
        kept = held.size() - whole;
        std::memmove(buffer.data(), buffer.data() + whole, kept);
    }
    ::close(fd);

    LabelsAndSection result;
    result.labels = collector.Finish();
    if (!readFailed) {
        result.section = finder.Finish();
    }
    return result;
}

} // namespace quorvel::store
