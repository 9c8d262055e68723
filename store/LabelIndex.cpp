#include "store/LabelIndex.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file: a header, then the entries one after the other, each in the byte order of the machine
// that wrote it (the header's order mark tells another machine's index apart).
//   header: "QVLABIX1", u32 order mark, u32 entry count, u64 byte count and u64 checksum of what
//           follows the header
//   entry:  u32 byte count of the rest of the entry, u32 path length, the path, seven i64 of the
//           stamp (device, inode, size, modified s and ns, changed s and ns), u32 label count,
//           then each label as u32 length and its bytes
namespace quorvel::store {
namespace {

constexpr std::string_view kMagic = "QVLABIX1";
constexpr std::uint32_t kOrderMark = 0x01020304;
constexpr std::size_t kStampSize = 7 * sizeof(std::int64_t);

// A 64-bit hash that is the same in every build, to tell a damaged file from a whole one.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ bytes.size();
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        mix(word);
    }
    if (i < bytes.size()) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        mix(tail);
    }
    return hash;
}

template <typename Number> void Put(std::string& out, Number value) {
    char bytes[sizeof(Number)];
    std::memcpy(bytes, &value, sizeof(Number));
    out.append(bytes, sizeof(Number));
}

// Reads numbers and byte runs off the front of a span, failing at its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    template <typename Number> bool Take(Number& value) {
        if (rest_.size() < sizeof(Number)) {
            return false;
        }
        std::memcpy(&value, rest_.data(), sizeof(Number));
        rest_.remove_prefix(sizeof(Number));
        return true;
    }
    bool Take(std::size_t count, std::string_view& bytes) {
        if (rest_.size() < count) {
            return false;
        }
        bytes = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

void PutStamp(std::string& out, const FileStamp& stamp) {
    Put<std::int64_t>(out, static_cast<std::int64_t>(stamp.device));
    Put<std::int64_t>(out, static_cast<std::int64_t>(stamp.inode));
    Put<std::int64_t>(out, stamp.size);
    Put<std::int64_t>(out, stamp.modified.tv_sec);
    Put<std::int64_t>(out, stamp.modified.tv_nsec);
    Put<std::int64_t>(out, stamp.changed.tv_sec);
    Put<std::int64_t>(out, stamp.changed.tv_nsec);
}

bool TakeStamp(Reader& reader, FileStamp& stamp) {
    std::int64_t fields[7] = {};
    for (std::int64_t& field : fields) {
        if (!reader.Take(field)) {
            return false;
        }
    }
    stamp.exists = true;
    stamp.device = static_cast<dev_t>(fields[0]);
    stamp.inode = static_cast<ino_t>(fields[1]);
    stamp.size = static_cast<off_t>(fields[2]);
    stamp.modified = {static_cast<std::time_t>(fields[3]), static_cast<long>(fields[4])};
    stamp.changed = {static_cast<std::time_t>(fields[5]), static_cast<long>(fields[6])};
    return true;
}

// Makes the folder and any missing folder above it, each for this user alone (as the XDG base
// directories are to be made).
void MakePrivateFolder(const Path& folder, int depth = 0) {
    constexpr int kMaxDepth = 64;
    if (folder.empty() || folder == "/" || folder == "." || depth > kMaxDepth) {
        return;
    }
    if (::mkdir(folder.c_str(), 0700) == 0 || errno != ENOENT) {
        return;
    }
    MakePrivateFolder(DirectoryOf(folder), depth + 1);
    ::mkdir(folder.c_str(), 0700);
}

bool IsAfter(const std::timespec& a, const std::timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

} // namespace

std::timespec ListingClock() {
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool IsSettled(const FileStamp& stamp, std::timespec listedAt) {
    if (!stamp.exists) {
        return false;
    }
    const std::timespec limit{listedAt.tv_sec - kSettledAge.count(), listedAt.tv_nsec};
    return !IsAfter(stamp.modified, limit) && !IsAfter(stamp.changed, limit);
}

std::string IndexEntry(const Path& document, const FileStamp& stamp,
                       const std::vector<Text>& labels) {
    std::size_t size = 4 + 4 + document.size() + kStampSize + 4;
    for (const Text& label : labels) {
        size += 4 + label.size();
    }
    if (size > UINT32_MAX) {
        return {}; // lengths the format cannot hold: the document is listed afresh each time
    }
    std::string entry;
    entry.reserve(size);
    Put<std::uint32_t>(entry, static_cast<std::uint32_t>(size - 4));
    Put<std::uint32_t>(entry, static_cast<std::uint32_t>(document.size()));
    entry += document;
    PutStamp(entry, stamp);
    Put<std::uint32_t>(entry, static_cast<std::uint32_t>(labels.size()));
    for (const Text& label : labels) {
        Put<std::uint32_t>(entry, static_cast<std::uint32_t>(label.size()));
        entry += label;
    }
    return entry;
}

LabelIndex::LabelIndex(const Path& file) {
    if (file.empty()) {
        return;
    }
    std::optional<Text> bytes = ReadFile(file);
    if (!bytes) {
        return;
    }
    bytes_ = std::move(*bytes);
    if (!Parse()) {
        entries_.clear();
    }
}

bool LabelIndex::Parse() {
    Reader reader(bytes_);
    std::string_view magic;
    std::uint32_t orderMark = 0;
    std::uint32_t count = 0;
    std::uint64_t byteCount = 0;
    std::uint64_t checksum = 0;
    const bool whole = reader.Take(kMagic.size(), magic) && magic == kMagic &&
                       reader.Take(orderMark) && orderMark == kOrderMark && reader.Take(count) &&
                       reader.Take(byteCount) && reader.Take(checksum) &&
                       byteCount == reader.rest().size() && Checksum(reader.rest()) == checksum;
    // Each entry takes at least its sizes, its stamp and its label count: a larger count is damage.
    constexpr std::size_t kLeastEntry = 4 + 4 + kStampSize + 4;
    if (!whole || count > reader.rest().size() / kLeastEntry) {
        return false;
    }
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* start = reader.rest().data();
        std::uint32_t entrySize = 0;
        std::string_view body;
        if (!reader.Take(entrySize) || !reader.Take(entrySize, body)) {
            return false;
        }
        Reader fields(body);
        std::uint32_t pathSize = 0;
        std::string_view path;
        Entry entry;
        std::uint32_t labelCount = 0;
        if (!fields.Take(pathSize) || !fields.Take(pathSize, path) ||
            !TakeStamp(fields, entry.stamp) || !fields.Take(labelCount)) {
            return false;
        }
        entry.labelCount = labelCount;
        entry.labels = fields.rest();
        entry.whole = std::string_view(start, 4 + body.size());
        entries_.emplace(path, entry);
    }
    return reader.rest().empty();
}

std::optional<std::vector<Text>> LabelIndex::Find(const Path& document,
                                                  const FileStamp& stamp) const {
    const auto found = entries_.find(document);
    if (found == entries_.end() || !stamp.exists || !(found->second.stamp == stamp)) {
        return std::nullopt;
    }
    const Entry& entry = found->second;
    // Each label takes at least its length's four bytes: a count beyond that is damage.
    if (entry.labelCount > entry.labels.size() / 4) {
        return std::nullopt;
    }
    std::vector<Text> labels;
    labels.reserve(entry.labelCount);
    Reader reader(entry.labels);
    for (std::size_t i = 0; i < entry.labelCount; ++i) {
        std::uint32_t size = 0;
        std::string_view label;
        if (!reader.Take(size) || !reader.Take(size, label)) {
            return std::nullopt;
        }
        labels.emplace_back(label);
    }
    if (!reader.rest().empty()) {
        return std::nullopt;
    }
    return labels;
}

std::string_view LabelIndex::EntryOf(const Path& document) const {
    const auto found = entries_.find(document);
    return found != entries_.end() ? found->second.whole : std::string_view();
}

IoOutcome SaveLabelIndex(const Path& file, const std::vector<std::string_view>& entries) {
    std::string body;
    std::size_t size = 0;
    for (std::string_view entry : entries) {
        size += entry.size();
    }
    body.reserve(size);
    for (std::string_view entry : entries) {
        body += entry;
    }
    std::string header(kMagic);
    Put<std::uint32_t>(header, kOrderMark);
    Put<std::uint32_t>(header, static_cast<std::uint32_t>(entries.size()));
    Put<std::uint64_t>(header, body.size());
    Put<std::uint64_t>(header, Checksum(body));
    // Labels tell what the notes hold: the index is for this user's eyes only. A write keeps the
    // permissions of the file it replaces, so the first one starts from a file made private.
    MakePrivateFolder(DirectoryOf(file));
    const int created = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0) {
        ::close(created);
    }
    // A link in its place is replaced, never written through: it could name anything.
    FileLock lock(file, LinkRule::ReplaceLinks);
    return WriteFileAtomic(lock, {header, body});
}

} // namespace quorvel::store
