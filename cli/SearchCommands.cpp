/*
 * Parses the search command's arguments into a request, then searches each named document, or
 * every path a registry settings file lists, and prints what it finds. ParseSearch borrows the
 * arguments into a SearchRequest, and SearchCommand picks the list of documents. SearchDocuments
 * hands each match through a sink to a SearchPrinter, which gathers lines or per-label counts in
 * one buffer and writes it in large pieces. BeginDocument must name a document before its matches
 * arrive, and EndDocument must close it so a pending count is written. The status is FileError if
 * any document was unreadable, else Success when something matched and Negative when nothing did.
 */
#include "cli/Commands.h"
#include "cli/Reports.h"
#include "store/NotesSearch.h"
#include "store/Settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel::cli {
namespace {

// Recognised only as the exact word, and only straight after TEXT.
constexpr std::string_view kRegistryOption = "--registry";
constexpr std::string_view kRegistryAlone =
    "--registry takes exactly one INI, and no DOC beside it";
// Output is gathered and written in pieces of this size, not a write per line.
constexpr std::size_t kOutputPiece = std::size_t{256} << 10;

// Lines gives one output line per match; Counts gives one line per label with how many of its
// lines matched.
enum class Report { Lines, Counts };

// What the arguments of search asked for; it borrows them.
struct SearchRequest {
    store::SearchQuery query;
    Report report = Report::Lines;
    // Views into the caller's arguments, which must outlive the request.
    std::span<const Text> documents;              // empty with --registry
    std::optional<std::string_view> registryFile; // --registry INI
};

struct SearchOption {
    std::string_view word;
    void (*apply)(SearchRequest&);
};

// The only option words; giving one twice applies it twice, with the same effect.
constexpr std::array kSearchOptions{
    SearchOption{"-i",
                 [](SearchRequest& request) {
                     request.query.sensitivity = text::CaseSensitivity::IgnoreAsciiCase;
                 }},
    SearchOption{"--count", [](SearchRequest& request) { request.report = Report::Counts; }},
};

const SearchOption* FindOption(std::string_view word) {
    for (const SearchOption& option : kSearchOptions) {
        if (option.word == word) {
            return &option;
        }
    }
    return nullptr;
}

// The request, or the problem to tell the user: [-i] [--count] [--] TEXT (DOC... | --registry
// INI).
std::variant<SearchRequest, std::string> ParseSearch(std::span<const Text> arguments) {
    SearchRequest request;
    request.query.sensitivity = text::CaseSensitivity::Exact;
    std::size_t next = 0;
    // Leading words starting with '-' are options until "--" or the first other word, so a TEXT
    // beginning with '-' needs "--" first: "-i -- -x a.txt" ignores case and looks for "-x" in
    // a.txt.
    for (; next < arguments.size() && arguments[next].starts_with('-'); ++next) {
        if (arguments[next] == "--") {
            ++next;
            break;
        }
        const SearchOption* option = FindOption(arguments[next]);
        if (option == nullptr) {
            return "unknown option for search: " + arguments[next];
        }
        option->apply(request);
    }
    if (next >= arguments.size()) {
        return std::string("search needs TEXT and a DOC or --registry INI");
    }
    // The first word after the options is TEXT; what follows is either the documents or
    // --registry.
    request.query.needle = arguments[next++];
    if (request.query.needle.empty()) {
        return std::string("search needs a TEXT that is not empty");
    }
    if (text::HoldsLineBreak(request.query.needle)) {
        return std::string("search looks within lines: TEXT cannot hold a line break");
    }
    const std::span<const Text> rest = arguments.subspan(next);
    // "foo --registry a.ini" takes a.ini as the registry; "foo --registry" and "foo --registry a
    // b" are both refused.
    if (!rest.empty() && rest[0] == kRegistryOption) {
        if (rest.size() != 2) {
            return std::string(kRegistryAlone);
        }
        request.registryFile = rest[1];
        return request;
    }
    if (rest.empty()) {
        return std::string("search needs a DOC or --registry INI");
    }
    // After a DOC it is still the option, never a document of that name (./--registry is one).
    if (std::find(rest.begin(), rest.end(), kRegistryOption) != rest.end()) {
        return std::string(kRegistryAlone);
    }
    request.documents = rest;
    return request;
}

// Writes what a search finds, gathered into large writes. Borrows the console; owns the
// gathered output and the count of the label being counted.
class SearchPrinter {
public:
    SearchPrinter(Console& console, Report report) : console_(console), report_(report) {}
    SearchPrinter(const SearchPrinter&) = delete;
    SearchPrinter& operator=(const SearchPrinter&) = delete;
    // Whatever is still gathered is written when the printer goes.
    ~SearchPrinter() { Flush(); }

    bool foundAny() const { return foundAny_; }

    void BeginDocument(std::string_view document) { document_ = document; }

    // In Counts mode, matches with the same label build one count, and a new label closes the old
    // count. For example, labels A, A, B in x.txt give "x.txt:A:2" when B arrives, and "x.txt:B:1"
    // at EndDocument.
    void Take(const store::LineMatch& match) {
        foundAny_ = true;
        if (report_ == Report::Counts) {
            // Each label's lines come together, and no label comes twice.
            if (counting_ && countedLabel_ != match.label) {
                EndCount();
            }
            counting_ = true;
            countedLabel_ = match.label;
            ++count_;
            return;
        }
        StartLine(match.label);
        out_.append(std::to_string(match.lineNumber));
        out_.push_back(':');
        out_.append(match.line);
        out_.push_back('\n');
        FlushWhenFull();
    }

    // Closes any pending count, so a count never spans two documents.
    void EndDocument() {
        if (counting_) {
            EndCount();
        }
    }

    void Flush() {
        console_.Out(out_);
        out_.clear();
    }

private:
    // Without a label the field stays, empty, between the two colons.
    void StartLine(const std::optional<Text>& label) {
        out_.append(document_);
        out_.push_back(':');
        if (label) {
            out_.append(*label);
        }
        out_.push_back(':');
    }

    // Resets the count, so the next label starts again from zero.
    void EndCount() {
        StartLine(countedLabel_);
        out_.append(std::to_string(count_));
        out_.push_back('\n');
        counting_ = false;
        count_ = 0;
        FlushWhenFull();
    }

    // Checked only after a whole line is added, so a written piece can exceed kOutputPiece by up
    // to one line.
    void FlushWhenFull() {
        if (out_.size() >= kOutputPiece) {
            Flush();
        }
    }

    Console& console_;
    Report report_;
    Text out_;
    // A view of the current document's name; the documents list must outlive the printer.
    std::string_view document_;
    bool foundAny_ = false;
    // True while count_ holds matches of countedLabel_ that are not yet written.
    bool counting_ = false;
    std::optional<Text> countedLabel_;
    std::size_t count_ = 0;
};

// Searches each document in turn; one that cannot be read is named on standard error and the
// others are still searched.
Status SearchDocuments(const Invocation& run, const SearchRequest& request,
                       std::span<const Text> documents) {
    SearchPrinter printer(run.console, request.report);
    // The sink returns true for every match.
    const store::MatchSink sink = [&printer](const store::LineMatch& match) {
        printer.Take(match);
        return true;
    };
    bool unreadable = false;
    for (const Text& document : documents) {
        printer.BeginDocument(document);
        // Only Unreadable is treated as a problem; every other outcome lets the loop go on.
        if (store::SearchDocument(document, request.query, sink) ==
            store::SearchOutcome::Unreadable) {
            printer.Flush(); // what came before the message stays before it
            // A missing file adds ": no such file" to the name; any other unreadable file is named
            // as it is.
            run.console.Complain("cannot read", ProbePath(document) == PathState::Missing
                                                    ? document + ": no such file"
                                                    : document);
            unreadable = true;
        }
        // Runs for every document, readable or not.
        printer.EndDocument();
    }
    // One unreadable document makes the result FileError, even if other documents matched.
    if (unreadable) {
        return Status::FileError;
    }
    return printer.foundAny() ? Status::Success : Status::Negative;
}

} // namespace

Status SearchCommand(const Invocation& run) {
    const auto parsed = ParseSearch(run.arguments);
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        return UsageError(run.console, *problem);
    }
    const SearchRequest& request = std::get<SearchRequest>(parsed);
    if (!request.registryFile) {
        return SearchDocuments(run, request, request.documents);
    }
    // The registry file must be readable before its entries are listed; CannotRead reports the
    // problem itself.
    const store::Settings settings{Text(*request.registryFile)};
    if (CannotRead(run, settings.path())) {
        return Status::FileError;
    }
    // Kept for the whole search, because the printer's document name is a view into this vector.
    const std::vector<Text> documents = store::EnumerateRegistry(settings);
    return SearchDocuments(run, request, documents);
}

} // namespace quorvel::cli
