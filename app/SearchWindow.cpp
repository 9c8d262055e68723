/*
 * Holds the 全部查找 window and the pieces that show a SearchSession's results in it.
 * SearchResultsModel turns the session's rows into a four-column table and follows the session's
 * reset and append signals. MatchHighlightDelegate paints the text column with each match on a
 * yellow ground. SearchWindow starts searches, shows counts and a delayed progress bar, and
 * follows a chosen row, then moves itself off the selected node and caret line. SearchAll creates
 * the window lazily over one lasting session and places it on the owner's screen.
 */
#include "app/SearchWindow.h"

#include "store/Path.h"
#include "ui/ByteCodec.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::app {
namespace {

// A search that takes longer than this shows how many documents it has done.
constexpr int kProgressDelayMs = 200;

constexpr QSize kWindowSize(660, 380);
constexpr QPoint kWindowOffset(10, 250);
// Between a followed line and this window when the window has to make way for it.
constexpr int kClearance = 8;

// Where a window of that size, asked to stand at wanted, stands wholly inside room (or at its top
// left corner when it is larger).
QPoint OnScreen(QPoint wanted, QSize size, const QRect& room) {
    // right()+1 is the room's first pixel past its edge. For a room of 1920x1080 at (0,0) and a
    // 660x380 window wanted at (1500,900), this gives (1260,700). A window larger than the room is
    // pinned to the room's left or top by the outer max.
    return {std::max(room.left(), std::min(wanted.x(), room.right() + 1 - size.width())),
            std::max(room.top(), std::min(wanted.y(), room.bottom() + 1 - size.height()))};
}

// The tree's current node in screen pixels.
QRect CurrentNodeOnScreen(const QTreeView& tree) {
    const QRect item = tree.visualRect(tree.currentIndex());
    // Only the top left corner is mapped; the size is the same in viewport and screen pixels.
    return {tree.viewport()->mapToGlobal(item.topLeft()), item.size()};
}

// The caret's line across the editor's whole width, in screen pixels.
QRect CaretLineOnScreen(const QPlainTextEdit& editor) {
    const QRect caret = editor.cursorRect();
    // The line starts at the viewport's left edge rather than at the caret, so the whole line is
    // kept clear, not just the caret.
    return {editor.viewport()->mapToGlobal(QPoint(0, caret.top())),
            QSize(editor.viewport()->width(), caret.height())};
}

// The excerpt with each match inside it as (start, length) in the decoded string. Matches start
// and end on characters, so the pieces decode as the whole does.
QVariantList HighlightsOf(const workspace::SearchRow& row) {
    QVariantList highlights;
    const std::string_view excerpt = row.excerpt;
    for (const std::size_t start : row.matchStarts) {
        // start is compared with the offset first so the unsigned subtraction cannot wrap. Matches
        // that begin before or after the excerpt are dropped.
        if (start < row.excerptOffset || start - row.excerptOffset >= excerpt.size()) {
            continue;
        }
        // For an excerpt starting at byte 40 with 20 bytes and a 3-byte match at byte 45, local is
        // 5 and length is 3. A match running past the excerpt's end is cut to the bytes left.
        const std::size_t local = start - row.excerptOffset;
        const std::size_t length = std::min(row.matchLength, excerpt.size() - local);
        // Byte offsets become string positions by decoding the bytes before the match and the
        // match itself, and taking their lengths.
        highlights.push_back(
            QPoint(static_cast<int>(ui::DecodeForDisplay(excerpt.substr(0, local)).size()),
                   static_cast<int>(ui::DecodeForDisplay(excerpt.substr(local, length)).size())));
    }
    return highlights;
}

QString StatusText(const workspace::SearchSession& session) {
    // The counts are built before the state is known, because the Running, Finished and Cancelled
    // texts all end or begin with them.
    QString counts = QStringLiteral("%1 处匹配，%2 个文档")
                         .arg(session.MatchCount())
                         .arg(session.MatchingDocuments());
    if (session.UnlistedLines() > 0) {
        counts += QStringLiteral("（只列出前 %1 行）").arg(workspace::kRowLimit);
    }
    switch (session.State()) {
    case workspace::SearchState::Idle:
        // No search yet: the status line stays empty.
        return {};
    case workspace::SearchState::Running:
        return QStringLiteral("正在查找（%1/%2 个文档）：")
                   .arg(session.DocumentsDone())
                   .arg(session.DocumentCount()) +
               counts;
    case workspace::SearchState::Finished:
        return counts + QStringLiteral("，用时 %1 毫秒").arg(session.Elapsed().count());
    case workspace::SearchState::Cancelled:
        return QStringLiteral("查找已取消：") + counts;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString FollowProblem(workspace::FollowOutcome outcome) {
    switch (outcome) {
    case workspace::FollowOutcome::MatchGone:
        return QStringLiteral("文档已更改，这一处已找不到");
    case workspace::FollowOutcome::NodeMissing:
        return QStringLiteral("树中没有这个标签");
    case workspace::FollowOutcome::Stayed:
        return QStringLiteral("仍停留在原来的标签");
    case workspace::FollowOutcome::Followed:
    // These two give an empty text, which FollowRow takes as nothing to report.
    case workspace::FollowOutcome::NotAMatch:
        break;
    }
    return {};
}

} // namespace

SearchResultsModel::SearchResultsModel(const workspace::SearchSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session),
      shownRows_(static_cast<int>(session.Rows().size())) {
    connect(&session_, &workspace::SearchSession::RowsReset, this, [this] {
        beginResetModel();
        // The count is taken between begin and end, so the view never sees a row count that
        // disagrees with its model.
        shownRows_ = static_cast<int>(session_.Rows().size());
        endResetModel();
    });
    connect(&session_, &workspace::SearchSession::RowsAppended, this, [this](int first, int count) {
        // For first 10 and count 5, rows 10 to 14 are announced and shownRows_ becomes 15.
        beginInsertRows({}, first, first + count - 1);
        shownRows_ = first + count;
        endInsertRows();
    });
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    // The count is the one announced to the view, not the session's, so rows the session added but
    // has not yet signalled stay hidden.
    return parent.isValid() ? 0 : shownRows_;
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    // Indexes are checked against the session's rows as well, since the session may hold fewer
    // rows than were announced.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= session_.Rows().size()) {
        return {};
    }
    const workspace::SearchRow& row = session_.Rows()[static_cast<std::size_t>(index.row())];
    if (row.kind == workspace::SearchRowKind::Unreadable) {
        // A document that could not be read fills one row. The full name goes in the document
        // column, which SearchWindow spans over the whole row.
        if (role == Qt::DisplayRole && index.column() == DocumentColumn) {
            return QStringLiteral("无法读取：") + ui::DecodeFileNameForDisplay(row.document);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case DocumentColumn:
            // Only the base name is shown; the full name is in the tooltip.
            return ui::DecodeFileNameForDisplay(store::DocumentBaseName(row.document));
        case LabelColumn:
            return row.label ? ui::DecodeForDisplay(*row.label) : QString();
        case LineColumn:
            // The line number goes out as a number, not as text.
            return QVariant::fromValue(static_cast<qulonglong>(row.lineNumber));
        case TextColumn:
            return ui::DecodeForDisplay(row.excerpt);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == DocumentColumn) {
        return ui::DecodeFileNameForDisplay(row.document);
    }
    if (role == kHighlightRole && index.column() == TextColumn) {
        return HighlightsOf(row);
    }
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case DocumentColumn:
        return QStringLiteral("文档");
    case LabelColumn:
        return QStringLiteral("标签");
    case LineColumn:
        return QStringLiteral("行");
    case TextColumn:
        return QStringLiteral("内容");
    default:
        return {};
    }
}

void MatchHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // Cells without matches, and every other column, are left to the ordinary painting.
    const QVariantList highlights = index.data(SearchResultsModel::kHighlightRole).toList();
    if (highlights.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style draws the background, selection and focus without the text. The text is drawn
    // below with its highlights.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QTextCharFormat marked;
    marked.setBackground(QColor(255, 230, 0));
    marked.setForeground(Qt::black);
    QList<QTextLayout::FormatRange> ranges;
    for (const QVariant& highlight : highlights) {
        const QPoint range = highlight.toPoint();
        ranges.push_back(QTextLayout::FormatRange{range.x(), range.y(), marked});
    }
    QTextLayout layout(text, item.font);
    layout.setFormats(ranges);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // One line as wide as the text in characters, so the layout never wraps it.
    line.setNumColumns(static_cast<int>(text.size()));
    layout.endLayout();

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // A first match past the column's edge would not be seen: the line is then shown from a
    // little before it.
    const QPoint first = highlights.front().toPoint();
    const qreal firstEnd = line.cursorToX(first.x() + first.y());
    // With a 400-pixel column and a first match spanning x 900 to 960, the shift is 900 - 100 =
    // 800, so the match is drawn a quarter of the column from its left edge. A match that ends
    // inside the column gives no shift.
    const qreal shift = firstEnd > area.width()
                            ? std::max<qreal>(0, line.cursorToX(first.x()) - area.width() / 4.0)
                            : 0;
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setClipRect(area);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter,
                QPointF(area.left() - shift, area.top() + (area.height() - line.height()) / 2));
    painter->restore();
}

SearchWindow::SearchWindow(workspace::SearchSession& session, QWidget* owner)
    : QDialog(owner), session_(session) {
    setWindowTitle(QStringLiteral("全部查找"));
    setObjectName(QStringLiteral("searchWindow"));
    // The window deletes itself on close; SearchAll's QPointer then reads null and the next Open
    // makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWindowSize);

    field_ = new QLineEdit(ui::DecodeForDisplay(session_.Needle()), this);
    field_->setObjectName(QStringLiteral("searchText"));
    ignoreCase_ = new QCheckBox(QStringLiteral("不区分大小写"), this);
    ignoreCase_->setObjectName(QStringLiteral("ignoreCase"));
    // Checked before any search has run. Afterwards it mirrors the case mode of the session's last
    // search, so a new window over an old session shows it as it was.
    ignoreCase_->setChecked(session_.State() == workspace::SearchState::Idle ||
                            session_.Sensitivity() == text::CaseSensitivity::IgnoreAsciiCase);
    searchButton_ = new QPushButton(QStringLiteral("查找"), this);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    // Enter in the field searches once, through the field; the dialog has no default button.
    searchButton_->setAutoDefault(false);

    model_ = new SearchResultsModel(session_, this);
    results_ = new QTreeView(this);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->setModel(model_);
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setAllColumnsShowFocus(true);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setItemDelegateForColumn(SearchResultsModel::TextColumn,
                                       new MatchHighlightDelegate(results_));
    results_->header()->setStretchLastSection(true);
    results_->setColumnWidth(SearchResultsModel::DocumentColumn, 120);
    results_->setColumnWidth(SearchResultsModel::LabelColumn, 120);
    results_->setColumnWidth(SearchResultsModel::LineColumn, 50);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("searchProgress"));
    // %v and %m are the bar's value and maximum, the documents done and their total.
    progress_->setFormat(QStringLiteral("%v / %m")); // documents done of all
    progress_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("searchStatus"));
    // The bar is shown only if the search is still running when this timer fires, so short
    // searches never flash it.
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);

    auto* top = new QHBoxLayout;
    top->addWidget(field_, 1);
    top->addWidget(ignoreCase_);
    top->addWidget(searchButton_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(results_, 1);
    layout->addLayout(bottom);

    connect(field_, &QLineEdit::returnPressed, this, &SearchWindow::Search);
    connect(searchButton_, &QPushButton::clicked, this, &SearchWindow::Search);
    connect(results_, &QTreeView::activated, this,
            [this](const QModelIndex& index) { FollowRow(index.row()); });
    connect(progressDelay_, &QTimer::timeout, this, &SearchWindow::ShowProgress);
    // Each progress step from the session refreshes the counts and the bar.
    connect(&session_, &workspace::SearchSession::Progressed, this, &SearchWindow::ShowStatus);
    connect(&session_, &workspace::SearchSession::RowsAppended, this,
            &SearchWindow::SpanUnreadableRows);
    // Enter follows the first row as soon as there is one.
    connect(&session_, &workspace::SearchSession::RowsAppended, this, [this] {
        if (!results_->currentIndex().isValid()) {
            results_->setCurrentIndex(model_->index(0, 0));
        }
    });
    // After a reset the spans are laid anew over every row the session now holds.
    connect(&session_, &workspace::SearchSession::RowsReset, this,
            [this] { SpanUnreadableRows(0, static_cast<int>(session_.Rows().size())); });
    // Rows already in the session when the window opens get their spans and their status now,
    // since no signal will announce them.
    SpanUnreadableRows(0, static_cast<int>(session_.Rows().size()));
    ShowStatus();
}

void SearchWindow::SearchFor(const QString& text) {
    field_->setText(text);
    Search();
}

void SearchWindow::Search() {
    // A bar left from an earlier search is hidden before the new one starts.
    progress_->hide();
    session_.Start(ui::EncodeFromDisplay(field_->text()),
                   ignoreCase_->isChecked() ? text::CaseSensitivity::IgnoreAsciiCase
                                            : text::CaseSensitivity::Exact);
    // The delay runs only when Start leaves the session running. Otherwise ShowStatus, driven by
    // the session's signals, has nothing to show progress for.
    if (session_.State() == workspace::SearchState::Running) {
        progressDelay_->start();
    }
}

void SearchWindow::FollowRow(int row) {
    const workspace::FollowResult result = session_.FollowRow(row);
    // The session reports which row it followed, or a negative row, and the view's selection goes
    // to that row.
    if (result.row >= 0) {
        results_->setCurrentIndex(model_->index(result.row, 0));
    }
    if (result.outcome == workspace::FollowOutcome::Followed) {
        KeepSelectionInSight();
        // The problem of a row followed before no longer holds.
        ShowStatus();
    }
    const QString problem = FollowProblem(result.outcome);
    // Only an outcome with a problem text replaces the status. NotAMatch leaves the line as it
    // was.
    if (!problem.isEmpty()) {
        status_->setText(problem);
    }
}

void SearchWindow::WatchOver(QPlainTextEdit* editor, QTreeView* tree) {
    // Both are QPointers, so an editor or tree deleted later reads as null in
    // KeepSelectionInSight.
    editor_ = editor;
    tree_ = tree;
}

// The edit box and the tree scroll a selection only just into view, often to their bottom lines,
// which this window stands over: the match's line and the label's node are brought up to the top
// instead, and where the text or the tree ends too soon for that, the window moves below them or
// else above them.
void SearchWindow::KeepSelectionInSight() {
    // A hidden window covers nothing, so nothing needs to move.
    if (!isVisible()) {
        return;
    }
    std::vector<QRect> selected;
    if (tree_ != nullptr) {
        // Scrolling only happens when the node lies under the window. The rectangle is taken again
        // after the scroll so the later checks see where the node now stands.
        if (frameGeometry().intersects(CurrentNodeOnScreen(*tree_))) {
            tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtTop);
        }
        selected.push_back(CurrentNodeOnScreen(*tree_));
    }
    if (editor_ != nullptr) {
        if (frameGeometry().intersects(CaretLineOnScreen(*editor_))) {
            QScrollBar* bar = editor_->verticalScrollBar();
            // Scrolling to the end and then back just far enough to show the caret leaves the
            // caret's line at the top of the view, unless the text ends first.
            bar->setValue(bar->maximum());
            editor_->ensureCursorVisible();
        }
        selected.push_back(CaretLineOnScreen(*editor_));
    }
    // The nearest place, just below or above one of them, where the window covers none of them.
    const QRect frame = frameGeometry();
    const QRect room = screen()->availableGeometry();
    const auto coversNone = [&selected](const QRect& place) {
        return std::none_of(selected.begin(), selected.end(),
                            [&place](const QRect& rect) { return place.intersects(rect); });
    };
    // Nothing selected is covered, so the window stays.
    if (coversNone(frame)) {
        return;
    }
    std::optional<int> best;
    for (const QRect& rect : selected) {
        // Each selected rectangle offers two tops: kClearance below its bottom, or kClearance plus
        // the window's height above its top. Only the vertical position changes; the window keeps
        // its left edge.
        for (const int top :
             {rect.bottom() + 1 + kClearance, rect.top() - kClearance - frame.height()}) {
            const QRect place(QPoint(frame.left(), top), frame.size());
            const bool fits = place.top() >= room.top() && place.bottom() <= room.bottom();
            // Among the places that lie within the screen's height and cover nothing, the one
            // nearest the current top wins. With the top at 500, height 380 and a caret line from
            // 600 to 616, below gives 625 and above gives 212. At distances 125 and 288, the
            // window goes to 625 if it fits.
            if (fits && coversNone(place) &&
                (!best || std::abs(top - frame.top()) < std::abs(*best - frame.top()))) {
                best = top;
            }
        }
    }
    // When no place qualifies, the window stays where it is.
    if (best) {
        move(frame.left(), *best);
    }
}

void SearchWindow::ShowProgress() {
    // The search may have ended between the timer's start and its timeout.
    if (session_.State() != workspace::SearchState::Running) {
        return;
    }
    progress_->setRange(0, static_cast<int>(session_.DocumentCount()));
    progress_->setValue(static_cast<int>(session_.DocumentsDone()));
    progress_->show();
}

void SearchWindow::ShowStatus() {
    status_->setText(StatusText(session_));
    // Any state but Running ends the delay and the bar, so a search that ends before the delay
    // leaves no bar.
    if (session_.State() != workspace::SearchState::Running) {
        progressDelay_->stop();
        progress_->hide();
        return;
    }
    // While the delay is still pending, the bar stays hidden and only the text changes.
    if (progress_->isVisible()) {
        progress_->setValue(static_cast<int>(session_.DocumentsDone()));
    }
}

void SearchWindow::SpanUnreadableRows(int first, int count) {
    const std::vector<workspace::SearchRow>& rows = session_.Rows();
    // The loop also stops at the session's size, so a range beyond the rows held does nothing.
    for (int row = first; row < first + count && static_cast<std::size_t>(row) < rows.size();
         ++row) {
        if (rows[static_cast<std::size_t>(row)].kind == workspace::SearchRowKind::Unreadable) {
            results_->setFirstColumnSpanned(row, {}, true);
        }
    }
}

// 查找 is no default button, so that Enter in the field searches once; Enter on the button itself,
// which the button leaves to the dialog, searches too.
void SearchWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is masked out, so Enter on the keypad counts like Return. Any other
    // modifier lets the dialog handle the key.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        focusWidget() == searchButton_) {
        Search();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    // Closing through the title bar cancels here. Esc and done() cancel through the finished
    // connection in SearchAll::Open.
    session_.Cancel();
    QDialog::closeEvent(event);
}

SearchAll::SearchAll(workspace::Workspace& workspace, QWidget* owner)
    : workspace_(workspace), session_(std::make_unique<workspace::SearchSession>(workspace)),
      owner_(owner) {}

SearchAll::~SearchAll() {
    // The window is deleted in the body, before the members are destroyed, so it never outlives
    // the session it refers to. If the user already closed it, the QPointer is null and nothing is
    // deleted.
    delete window_.data();
}

void SearchAll::Open() {
    // Only a new window is placed and connected; an open one is only brought forward and focused.
    const bool fresh = window_ == nullptr;
    if (fresh) {
        window_ = new SearchWindow(*session_, owner_);
        window_->WatchOver(workspace_.EditBox().widget(), workspace_.Tree().widget());
        // Over the lower part of the main window, so the edit box's top lines stay in sight.
        if (owner_ != nullptr) {
            // The first placement uses the size known before showing. The window manager's frame
            // is not known until the window is shown.
            window_->move(OnScreen(owner_->geometry().topLeft() + kWindowOffset,
                                   window_->frameGeometry().size(),
                                   owner_->screen()->availableGeometry()));
        }
        // Esc and the like close through done(): the search stops with the window.
        connect(window_, &QDialog::finished, session_.get(), &workspace::SearchSession::Cancel);
    }
    window_->show();
    // Its frame is known once shown; the frame too stays on the screen.
    if (fresh && owner_ != nullptr) {
        // A second pass with the real frame size, so a frame larger than the first estimate still
        // ends up on the owner's screen.
        window_->move(OnScreen(window_->frameGeometry().topLeft(), window_->frameGeometry().size(),
                               owner_->screen()->availableGeometry()));
    }
    window_->raise();
    window_->activateWindow();
    window_->Field()->setFocus();
    // The field's text is selected, so typing replaces the last search text.
    window_->Field()->selectAll();
}

void SearchAll::OpenAndSearch(const QString& text) {
    Open();
    // Open runs first, so a closed window is recreated before the text is put into it.
    window_->SearchFor(text);
}

} // namespace quorvel::app
