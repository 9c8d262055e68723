/*
 * Builds a throwaway notebook on disk for the window benchmarks: a fresh temporary directory
 * holding numbered documents of labelled sections, a settings file that registers them all and
 * names a current document and label, and a settings file with one setting. Section texts come
 * from MakeNotesText, whose fixed-seed generator makes every run write the same bytes. The
 * constructor does all the writing and exits the process on any failure, and the destructor
 * removes the whole directory.
 */
#include "bench/WindowFiles.h"

#include "text/TextOps.h"
#include "text/Words.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace quorvel::bench {
namespace {

// A fixed-seed generator, so that every run measures the same files.
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        // One step of a 64-bit linear congruential generator, relying on unsigned wrap-around
        // modulo 2^64. The high 31 bits are returned because the low bits of such a generator
        // repeat with short periods.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // bound must not be zero, since it is the divisor; results lie in 0 to bound - 1.
    std::size_t Below(std::size_t bound) { return Next() % bound; }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 20> kWords{
    "会议", "记录", "项目",  "进度",    "客户",  "电话", "地址", "the",        "meeting", "notes",
    "见",   "附件", "draft", "version", "1.2.3", "完成", "待办", "2024-05-17", "TODO:",   "-"};

// The files are scaffolding, not the program's output: a plain write without the store's flush
// to disk keeps making them quick.
void WriteOrDie(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this one test catches both a path that cannot be
    // opened and a short write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

} // namespace

Text MakeNotesText(std::size_t size, std::uint64_t seed) {
    Lcg random(seed);
    Text text;
    text.reserve(size + 256);
    // Whole lines are added until size is reached or passed, and the overshoot is trimmed below; a
    // size of zero skips the loop.
    while (text.size() < size) {
        if (!text.empty()) {
            text.append("\r\n");
        }
        // Each line gets a target of 20 to 119 bytes, and words are added until it is reached, so
        // a line can run one word past it.
        const std::size_t lineLength = 20 + random.Below(100);
        const std::size_t lineStart = text.size();
        while (text.size() - lineStart < lineLength) {
            text.append(kWords[random.Below(kWords.size())]);
            text.append(random.Below(8) == 0 ? "，" : " ");
        }
    }
    // Cut on a character boundary and make up the rest with blanks, so the size is exact.
    const std::size_t kept = text::CutAtCharBoundary(text, size).size();
    // A multi-byte character that would straddle size is dropped whole, and the bytes it leaves
    // are made up with spaces.
    text.resize(kept);
    text.append(size - kept, ' ');
    return text;
}

WindowFiles::WindowFiles(NotebookShape shape) {
    // mkdtemp fills in the trailing XXXXXX in place, which is why the pattern is a writable string
    // and directory_ is read from it afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-window-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    directory_ = pattern;
    settings_ = directory_ + "/kelmora.ini";
    emptySettings_ = directory_ + "/empty.ini";

    // The current document sits in the middle of the registry, its saved label in the middle of
    // the document, so that start-up restores neither the first nor the last of anything.
    const std::size_t currentIndex = shape.documents / 2;
    const std::size_t savedIndex = shape.labelsPerDocument / 2;
    const Text& labelWord = text::InterfaceText("标签");
    const std::size_t sections = shape.documents * shape.labelsPerDocument;
    // Sections are counted across all documents. Example: 500 documents of 100 labels are 50000
    // sections; with plantedCount 10, plantEvery is 5000 and sections 0, 5000, ..., 45000 get the
    // word.
    const std::size_t plantEvery = shape.plantedWord.empty() || shape.plantedCount == 0
                                       ? 0
                                       : std::max<std::size_t>(1, sections / shape.plantedCount);
    for (std::size_t d = 0; d < shape.documents; ++d) {
        const store::Path path = directory_ + "/" + std::to_string(d + 1) + ".txt";
        std::string bytes;
        bytes.reserve(shape.documentBytes);
        for (std::size_t s = 0; s < shape.labelsPerDocument; ++s) {
            char number[48];
            // Three-digit numbers, "001-001 " for the first section, keep labels unique and
            // equally long up to 999 of each.
            std::snprintf(number, sizeof number, "%03zu-%03zu ", d + 1, s + 1);
            const Text label = number + labelWord;
            if (s > 0) {
                bytes.append("\r\n");
            }
            bytes.append("[#" + label + "]\r\n");
            // An even share of what is left for this section, so the document ends at its size.
            const std::size_t left =
                shape.documentBytes - std::min(shape.documentBytes, bytes.size());
            const std::size_t separator = s + 1 < shape.labelsPerDocument ? 2 : 0;
            // Example: 100 sections with 200000 bytes left give a first share of 2000, less room
            // for the next break and header. The last section takes everything left, which is what
            // makes the size exact.
            const std::size_t share = left / (shape.labelsPerDocument - s);
            const std::size_t textSize = s + 1 < shape.labelsPerDocument
                                             ? share - std::min(share, separator + label.size() + 4)
                                             : left;
            const std::size_t section = d * shape.labelsPerDocument + s;
            // The second test caps the count when sections does not divide evenly; the third skips
            // texts too short for the word and its space, so plantedCount_ can end below
            // shape.plantedCount.
            const bool planted = plantEvery != 0 && section % plantEvery == 0 &&
                                 section / plantEvery < shape.plantedCount &&
                                 textSize > shape.plantedWord.size() + 1;
            if (planted) {
                bytes.append(shape.plantedWord).append(" ");
                ++plantedCount_;
            }
            const std::size_t plantedSize = planted ? shape.plantedWord.size() + 1 : 0;
            const Text text = MakeNotesText(textSize - plantedSize, d * 1000 + s + 1);
            bytes.append(text);
            if (d == currentIndex && s == savedIndex) {
                savedLabel_ = label;
            }
        }
        // Headers alone can outgrow a small documentBytes, and the run then stops rather than
        // measure files of the wrong size.
        if (bytes.size() != shape.documentBytes) {
            std::fprintf(stderr, "document %zu came out at %zu bytes\n", d + 1, bytes.size());
            std::exit(1);
        }
        WriteOrDie(path, bytes);
        documents_.push_back(path);
        labelCount_ += shape.labelsPerDocument;
    }
    currentDocument_ = documents_[currentIndex];

    const std::string configuration = "[" + text::InterfaceText("配置") + "]\r\n";
    WriteOrDie(emptySettings_, configuration + text::InterfaceText("自动保存") + "=" +
                                   text::InterfaceText("真") + "\r\n");
    // The current document and saved label come first; then every document follows under a
    // numbered key from 1, in registry order.
    std::string settingsBytes = configuration + text::InterfaceText("当前文件") + "=" +
                                currentDocument_ + "\r\n" + text::InterfaceText("当前标签") + "=" +
                                savedLabel_ + "\r\n" + text::InterfaceText("自动保存") + "=" +
                                text::InterfaceText("真") + "\r\n\r\n[" +
                                text::InterfaceText("文件") + "]\r\n";
    for (std::size_t d = 0; d < documents_.size(); ++d) {
        settingsBytes += std::to_string(d + 1) + "=" + documents_[d] + "\r\n";
    }
    WriteOrDie(settings_, settingsBytes);
}

WindowFiles::~WindowFiles() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(directory_, ignored);
}

} // namespace quorvel::bench
