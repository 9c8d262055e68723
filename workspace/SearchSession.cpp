#include "workspace/SearchSession.h"

#include "store/Document.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace quorvel::workspace {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Found rows are taken in this often while a search runs: often enough to look live, seldom
// enough that a flood of rows costs the window a few model updates.
constexpr std::chrono::milliseconds kBatchInterval{30};

// A line longer than this is shown as this many bytes around its first match.
constexpr std::size_t kExcerptLimit = 1000;
constexpr std::size_t kExcerptLead = 200;

constexpr std::size_t kNoDocument = static_cast<std::size_t>(-1);

// The start of the character that holds pos, found by stepping from the line's start.
std::size_t CharStartAtOrBefore(std::string_view line, std::size_t pos) {
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t next = start + text::CharLength(line, start);
        if (next > pos) {
            break;
        }
        start = next;
    }
    return start;
}

SearchRow RowOf(const Text& path, std::size_t documentIndex, const store::LineMatch& match,
                std::size_t matchLength) {
    SearchRow row;
    row.document = path;
    row.documentIndex = documentIndex;
    row.label = match.label;
    row.lineNumber = match.lineNumber;
    row.lineStart = match.lineStart;
    row.matchStarts = match.matchStarts;
    row.matchLength = matchLength;
    if (match.line.size() <= kExcerptLimit) {
        row.excerpt = Text(match.line);
        return row;
    }
    const std::size_t first = match.matchStarts.empty() ? 0 : match.matchStarts.front();
    const std::size_t begin =
        CharStartAtOrBefore(match.line, first - std::min(first, kExcerptLead));
    const std::string_view rest = match.line.substr(begin);
    const std::size_t end = CharStartAtOrBefore(rest, kExcerptLimit);
    row.excerpt = Text(rest.substr(0, end));
    row.excerptOffset = begin;
    return row;
}

} // namespace

// One document's share of a search, handed from the worker to the window's thread whole.
struct SearchSession::DocumentResult {
    std::size_t index = 0;
    store::FileStamp stamp;
    store::SearchOutcome outcome = store::SearchOutcome::Searched;
    std::vector<SearchRow> rows;
    std::size_t unlistedLines = 0; // matching lines past the row limit, counted only
    std::size_t unlistedMatches = 0;
};

// What a running search shares between the window's thread and its worker. The worker reads the
// query, the paths and the shown text, which nobody changes while it runs; everything it hands
// back goes under the mutex.
struct SearchSession::Run {
    store::SearchQuery query;
    std::vector<Text> paths;
    std::optional<store::ShownText> shown;
    std::size_t shownIndex = kNoDocument;
    std::atomic<bool> cancelled{false};
    std::size_t rowsKept = 0; // the worker's own

    std::mutex mutex;
    std::vector<DocumentResult> found; // guarded
    bool finished = false;             // guarded
    bool nudged = false;               // guarded: the first rows already asked to be taken in
    SteadyClock::time_point end{};     // guarded
};

// The worker: every document in turn, its rows handed over when it is done. The session is told
// at once of the first rows and of the end; the batch timer takes in the rest. The session joins
// the worker before it goes, so the pointer stays good while the worker runs.
void SearchSession::SearchEveryDocument(const std::shared_ptr<Run>& run, SearchSession* session) {
    const auto nudge = [session] {
        QMetaObject::invokeMethod(session, &SearchSession::TakeFound, Qt::QueuedConnection);
    };
    const std::size_t needleLength = run->query.needle.size();
    for (std::size_t i = 0; i < run->paths.size(); ++i) {
        if (run->cancelled.load(std::memory_order_relaxed)) {
            break;
        }
        DocumentResult result;
        result.index = i;
        const Text& path = run->paths[i];
        // Taken before the read: a change made during it shows as a changed stamp later.
        result.stamp = store::StampOf(path);
        const store::SearchControl control{
            &run->cancelled, i == run->shownIndex && run->shown ? &*run->shown : nullptr};
        result.outcome = store::SearchDocument(
            path, run->query,
            [&](const store::LineMatch& match) {
                if (run->rowsKept < kRowLimit) {
                    result.rows.push_back(RowOf(path, i, match, needleLength));
                    ++run->rowsKept;
                } else {
                    ++result.unlistedLines;
                    result.unlistedMatches += match.matchStarts.size();
                }
                return true;
            },
            control);
        if (result.outcome == store::SearchOutcome::Cancelled) {
            break;
        }
        bool tell = false;
        {
            const std::lock_guard lock(run->mutex);
            tell = !result.rows.empty() && !run->nudged;
            run->nudged = run->nudged || tell;
            run->found.push_back(std::move(result));
        }
        if (tell) {
            nudge();
        }
    }
    {
        const std::lock_guard lock(run->mutex);
        run->finished = true;
        run->end = SteadyClock::now();
    }
    nudge();
}

SearchSession::SearchSession(Workspace& workspace) : workspace_(workspace) {
    batchTimer_.setInterval(kBatchInterval);
    connect(&batchTimer_, &QTimer::timeout, this, &SearchSession::TakeFound);
}

SearchSession::~SearchSession() {
    if (run_) {
        run_->cancelled = true;
    }
    JoinWorker();
}

void SearchSession::JoinWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::optional<store::ShownText> SearchSession::ShownTextFor(const Text& path) const {
    if (path != workspace_.CurrentDocument() || workspace_.CurrentLabel().empty()) {
        return std::nullopt;
    }
    return store::ShownText{workspace_.CurrentLabel(), workspace_.EditBox().ReadText()};
}

void SearchSession::Start(const Text& needle, text::CaseSensitivity sensitivity) {
    Cancel();
    query_ = store::SearchQuery{needle, sensitivity};
    rows_.clear();
    unreadable_.clear();
    documents_.clear();
    matchCount_ = matchingDocuments_ = documentsDone_ = unlistedLines_ = 0;
    elapsed_ = std::chrono::milliseconds{0};
    state_ = SearchState::Idle;
    shown_.reset();
    shownDocument_.clear();
    if (needle.empty()) {
        emit RowsReset();
        emit Progressed();
        return;
    }
    // Every document the tree shows, once: an entry whose node was removed is not the user's any
    // more, and a path added twice is searched once.
    auto run = std::make_shared<Run>();
    run->query = query_;
    // One walk over the document nodes: asking the tree for each path in turn would cost the
    // square of the documents on the window's thread.
    const ui::TreeView& tree = workspace_.Tree();
    std::set<Text> shownInTree;
    for (int index = 0; index < tree.Count(); index += 1 + tree.ChildCount(index)) {
        shownInTree.insert(workspace_.DocumentPathOf(index));
    }
    std::set<Text> seen;
    for (const Text& path : workspace_.DocumentList()) {
        if (!shownInTree.contains(path) || !seen.insert(path).second) {
            continue;
        }
        documents_.push_back(Searched{path, {}, false});
        run->paths.push_back(path);
    }
    shownDocument_ = workspace_.CurrentDocument();
    shown_ = ShownTextFor(shownDocument_);
    if (shown_) {
        run->shown = shown_;
        const auto found = std::find(run->paths.begin(), run->paths.end(), shownDocument_);
        run->shownIndex = found != run->paths.end()
                              ? static_cast<std::size_t>(found - run->paths.begin())
                              : kNoDocument;
    }
    run_ = run;
    state_ = SearchState::Running;
    started_ = SteadyClock::now();
    worker_ = std::thread([run, this] { SearchEveryDocument(run, this); });
    batchTimer_.start();
    emit RowsReset();
    emit Progressed();
}

void SearchSession::Cancel() {
    if (!run_) {
        return;
    }
    run_->cancelled = true;
    JoinWorker();
    run_.reset();
    batchTimer_.stop();
    if (state_ == SearchState::Running) {
        state_ = SearchState::Cancelled;
        elapsed_ =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started_);
    }
    emit Progressed();
}

void SearchSession::TakeFound() {
    if (!run_) {
        return;
    }
    std::vector<DocumentResult> found;
    bool finished = false;
    SteadyClock::time_point end;
    {
        const std::lock_guard lock(run_->mutex);
        found.swap(run_->found);
        finished = run_->finished;
        end = run_->end;
    }
    const int first = static_cast<int>(rows_.size());
    for (DocumentResult& result : found) {
        Searched& document = documents_[result.index];
        document.stamp = result.stamp;
        document.done = true;
        ++documentsDone_;
        if (result.outcome == store::SearchOutcome::Unreadable) {
            unreadable_.push_back(document.path);
        }
        if (!result.rows.empty() || result.unlistedLines > 0) {
            ++matchingDocuments_;
        }
        document.unlistedLines = result.unlistedLines;
        document.unlistedMatches = result.unlistedMatches;
        unlistedLines_ += result.unlistedLines;
        matchCount_ += result.unlistedMatches;
        for (SearchRow& row : result.rows) {
            matchCount_ += row.matchStarts.size();
            rows_.push_back(std::move(row));
        }
    }
    if (finished) {
        JoinWorker();
        run_.reset();
        batchTimer_.stop();
        state_ = SearchState::Finished;
        elapsed_ = std::chrono::duration_cast<std::chrono::milliseconds>(end - started_);
        // Listed once, after every match.
        for (const Text& path : unreadable_) {
            SearchRow row;
            row.kind = SearchRowKind::Unreadable;
            row.document = path;
            rows_.push_back(std::move(row));
        }
    }
    const int added = static_cast<int>(rows_.size()) - first;
    if (added > 0) {
        emit RowsAppended(first, added);
    }
    if (added > 0 || finished || !found.empty()) {
        emit Progressed();
    }
}

std::chrono::milliseconds SearchSession::Elapsed() const {
    if (state_ == SearchState::Running) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started_);
    }
    return elapsed_;
}

bool SearchSession::IsStale(const SearchRow& row) const {
    const Searched& document = documents_[row.documentIndex];
    if (!document.done || store::StampOf(row.document) != document.stamp) {
        return true;
    }
    // The label on screen: its rows hold when they came from this very text.
    const bool onScreen = row.label && row.document == workspace_.CurrentDocument() &&
                          *row.label == workspace_.CurrentLabel();
    if (!onScreen) {
        return false;
    }
    const bool searchedOnScreen =
        shown_ && shownDocument_ == row.document && shown_->label == *row.label;
    return !searchedOnScreen || shown_->text != workspace_.EditBox().ReadText();
}

int SearchSession::SearchAgain(const SearchRow& old) {
    const std::size_t index = old.documentIndex;
    Searched& document = documents_[index];
    std::vector<SearchRow> fresh;
    const std::optional<store::ShownText> shown = ShownTextFor(document.path);
    document.stamp = store::StampOf(document.path);
    document.done = true;
    // One document's rows are few beside the limit: all of them are listed now.
    document.unlistedLines = document.unlistedMatches = 0;
    const store::SearchOutcome outcome = store::SearchDocument(
        document.path, query_,
        [&](const store::LineMatch& match) {
            fresh.push_back(RowOf(document.path, index, match, query_.needle.size()));
            return true;
        },
        store::SearchControl{nullptr, shown ? &*shown : nullptr});
    if (shown) {
        shown_ = shown;
        shownDocument_ = document.path;
    }

    // The document's rows sit together, in document order, before the unreadable ones.
    const auto isOwn = [index](const SearchRow& row) { return row.documentIndex == index; };
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), isOwn), rows_.end());
    const auto place = std::find_if(rows_.begin(), rows_.end(), [index](const SearchRow& row) {
        return row.kind == SearchRowKind::Unreadable || row.documentIndex > index;
    });
    const auto firstFresh = static_cast<std::size_t>(place - rows_.begin());
    if (outcome == store::SearchOutcome::Unreadable) {
        SearchRow row;
        row.kind = SearchRowKind::Unreadable;
        row.document = document.path;
        row.documentIndex = index;
        rows_.push_back(std::move(row));
    }
    // The same line of the same label: at its old number, or else the nearest one.
    int best = -1;
    std::size_t bestDistance = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const SearchRow& row = fresh[i];
        if (row.label != old.label || row.excerpt != old.excerpt) {
            continue;
        }
        const std::size_t distance = row.lineNumber > old.lineNumber
                                         ? row.lineNumber - old.lineNumber
                                         : old.lineNumber - row.lineNumber;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(firstFresh + i);
            bestDistance = distance;
        }
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(firstFresh),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    Recount();
    emit RowsReset();
    emit Progressed();

    return best;
}

void SearchSession::Recount() {
    matchCount_ = 0;
    unlistedLines_ = 0;
    std::set<std::size_t> documents;
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        if (documents_[i].unlistedLines > 0) {
            unlistedLines_ += documents_[i].unlistedLines;
            matchCount_ += documents_[i].unlistedMatches;
            documents.insert(i);
        }
    }
    for (const SearchRow& row : rows_) {
        if (row.kind == SearchRowKind::Match) {
            matchCount_ += row.matchStarts.size();
            documents.insert(row.documentIndex);
        }
    }
    matchingDocuments_ = documents.size();
}

FollowResult SearchSession::FollowRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() ||
        rows_[static_cast<std::size_t>(row)].kind != SearchRowKind::Match) {
        return {FollowOutcome::NotAMatch, row};
    }
    int target = row;
    if (IsStale(rows_[static_cast<std::size_t>(row)])) {
        const SearchRow old = rows_[static_cast<std::size_t>(row)];
        target = SearchAgain(old);
        if (target < 0) {
            return {FollowOutcome::MatchGone, -1};
        }
    }
    return SelectMatch(target);
}

FollowResult SearchSession::SelectMatch(int index) {
    // A copy: loading the label may run a refresh, but never a new search.
    const SearchRow row = rows_[static_cast<std::size_t>(index)];
    ui::TreeView& tree = workspace_.Tree();
    const int documentNode = workspace_.DocumentNodeOfPath(row.document);
    if (documentNode == ui::kNoNode) {
        return {FollowOutcome::NodeMissing, index};
    }
    int node = documentNode;
    if (row.label) {
        node = ui::kNoNode;
        for (int child = 1; child <= tree.ChildCount(documentNode); ++child) {
            if (tree.NodeText(documentNode + child) == *row.label) {
                node = documentNode + child;
                break;
            }
        }
        if (node == ui::kNoNode) {
            return {FollowOutcome::NodeMissing, index};
        }
        tree.Expand(documentNode);
    }

    // As a click: a new selection leaves the text on screen (auto-save) and loads the node. A
    // label node that is selected but not loaded (the whole file on screen) is loaded the same way.
    if (tree.Selection() != node) {
        tree.Select(node);
    } else if (row.label && (workspace_.CurrentLabel() != *row.label ||
                             workspace_.CurrentDocument() != row.document)) {
        workspace_.HandleTreeSelection();
    }
    if (tree.Selection() != node || workspace_.CurrentDocument() != row.document) {
        return {FollowOutcome::Stayed, index};
    }
    if (row.label && workspace_.CurrentLabel() != *row.label) {
        return {FollowOutcome::Stayed, index};
    }
    if (!row.label) {
        // The document's own text is shown as 显示整个文件 shows it: the whole file, no label
        // current, so the match stands at its offset in the file.
        if (workspace_.LeaveShownText() != LeaveOutcome::Left) {
            return {FollowOutcome::Stayed, index};
        }
        workspace_.SetCurrentLabel(Text());
        workspace_.ShowText(store::ReadWholeDocument(row.document));
    }

    ui::EditBox& editBox = workspace_.EditBox();
    const std::size_t offset = row.lineStart + row.matchStarts.front();
    const Text shown = editBox.ReadText();
    if (offset + row.matchLength > shown.size() ||
        !text::EqualText(std::string_view(shown).substr(offset, row.matchLength), query_.needle,
                         query_.sensitivity)) {
        return {FollowOutcome::MatchGone, index};
    }
    editBox.SetSelectionStart(static_cast<std::int32_t>(offset));
    editBox.SetSelectionLength(static_cast<std::int32_t>(row.matchLength));
    return {FollowOutcome::Followed, index};
}

} // namespace quorvel::workspace
