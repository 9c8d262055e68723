#pragma once

#include "store/FileIo.h"
#include "store/NotesSearch.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// 全部查找 as plain state: the query, the rows found in every document of the tree, the stamp of
// each document as it was searched, and the search running off the window's thread. The window
// only shows what this holds.
//
// A search reads the documents one at a time on a worker thread; each document's rows are handed
// over whole and taken in by the window's thread in batches (a timer, and a nudge for the first
// rows and for the end), so a thousand rows cost a few model updates, not a thousand. The label
// being edited is searched in the edit box's text, read before the worker starts.
namespace quorvel::workspace {

class Workspace;

enum class SearchRowKind {
    Match,      // a line holding at least one match
    Unreadable, // a document that could not be read, listed once at the end
};

// One row of the results: a matching line, or an unreadable document.
struct SearchRow {
    SearchRowKind kind = SearchRowKind::Match;
    Text document;                 // the document's path
    std::size_t documentIndex = 0; // its place among the documents searched
    std::optional<Text> label;     // none: the document's own text before its first header
    std::size_t lineNumber = 0;    // 1-based within the label's text
    std::size_t lineStart = 0;     // the line's first byte within the label's text
    Text excerpt;                  // the line's bytes shown, whole unless the line is very long
    std::size_t excerptOffset = 0; // where the excerpt begins within the line
    std::vector<std::size_t> matchStarts; // within the line, in order
    std::size_t matchLength = 0;
};

// What following a row came to.
enum class FollowOutcome {
    Followed,    // the label is current and the match is selected in the edit box
    Stayed,      // the label being left had to stay (the user cancelled, or its save failed)
    MatchGone,   // the document changed and the match is no longer there
    NodeMissing, // the tree holds no node for the document or the label
    NotAMatch,   // the row names an unreadable document, or no row at all
};

struct FollowResult {
    FollowOutcome outcome = FollowOutcome::NotAMatch;
    int row = -1; // the followed row's index now (a searched-again document moves its rows)
};

enum class SearchState { Idle, Running, Finished, Cancelled };

// A search lists at most this many lines; the rest are counted. A text found on every line of a
// large notebook would otherwise hold a copy of most of it.
inline constexpr std::size_t kRowLimit = 10000;

// Owns the query, the rows, the stamps and the running search (its worker thread, joined before
// anything it uses goes). Borrows the workspace (documents, tree, edit box), which outlives it.
// Owned by the main window.
class SearchSession : public QObject {
    Q_OBJECT
public:
    explicit SearchSession(Workspace& workspace);
    ~SearchSession() override;
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // Cancels a running search and starts one for needle over every document with a node in the
    // tree. An empty needle clears the rows and searches nothing.
    void Start(const Text& needle, text::CaseSensitivity sensitivity);
    // Stops the running search; the rows found so far stay.
    void Cancel();
    // Takes in what the worker has found so far; the timer and the worker's nudges call it.
    void TakeFound();

    // Selects the row's label in the tree as a click would (the label being left is auto-saved
    // first), then the match in the edit box. A document changed since it was searched is
    // searched again first, and the row is looked up among its new rows.
    FollowResult FollowRow(int row);

    const std::vector<SearchRow>& Rows() const { return rows_; }
    SearchState State() const { return state_; }
    const Text& Needle() const { return query_.needle; }
    text::CaseSensitivity Sensitivity() const { return query_.sensitivity; }
    std::size_t MatchCount() const { return matchCount_; }
    std::size_t MatchingDocuments() const { return matchingDocuments_; }
    std::size_t DocumentsDone() const { return documentsDone_; }
    // Matching lines found past the row limit: counted, not listed.
    std::size_t UnlistedLines() const { return unlistedLines_; }
    std::size_t DocumentCount() const { return documents_.size(); }
    // From the start to the worker's end (or to now while it runs).
    std::chrono::milliseconds Elapsed() const;

signals:
    // Every row changed (a new search, a document searched again).
    void RowsReset();
    // Rows first to first + count - 1 were appended.
    void RowsAppended(int first, int count);
    // Counts, progress or state changed.
    void Progressed();

private:
    struct Run;
    struct DocumentResult;
    struct Searched {
        Text path;
        store::FileStamp stamp;
        bool done = false;
        std::size_t unlistedLines = 0;
        std::size_t unlistedMatches = 0;
    };

    static void SearchEveryDocument(const std::shared_ptr<Run>& run, SearchSession* session);
    void JoinWorker();
    // The document's rows and stamp read again, in place of its old rows; the row that stands
    // where `old` stood, or -1 when its match is gone.
    int SearchAgain(const SearchRow& old);
    // The shown text to search in place of its section, when path is the current document with a
    // label current.
    std::optional<store::ShownText> ShownTextFor(const Text& path) const;
    bool IsStale(const SearchRow& row) const;
    void Recount();
    FollowResult SelectMatch(int row);

    Workspace& workspace_;
    store::SearchQuery query_;
    std::vector<Searched> documents_;
    std::vector<SearchRow> rows_;
    std::vector<Text> unreadable_;
    // The edit box's text that was searched for the current label, and where it belongs.
    std::optional<store::ShownText> shown_;
    Text shownDocument_;
    std::size_t matchCount_ = 0;
    std::size_t matchingDocuments_ = 0;
    std::size_t documentsDone_ = 0;
    std::size_t unlistedLines_ = 0;
    SearchState state_ = SearchState::Idle;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::milliseconds elapsed_{0};
    std::shared_ptr<Run> run_;
    std::thread worker_;
    QTimer batchTimer_;
};

} // namespace quorvel::workspace
