#include "ui/EditBox.h"

#include "text/TextBuffer.h"
#include "ui/ByteCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace quorvel::ui {
namespace {

// The break that ends a line of the text. Qt keeps all three kinds as the same block separator.
enum class Break : std::uint8_t { None, CrLf, Lf, Cr };
constexpr std::size_t kBreakKinds = 4;

std::size_t BreakLength(Break kind) {
    switch (kind) {
    case Break::CrLf:
        return 2;
    case Break::Lf:
    case Break::Cr:
        return 1;
    case Break::None:
        break;
    }
    return 0;
}

std::string_view BreakBytes(Break kind) {
    switch (kind) {
    case Break::CrLf:
        return "\r\n";
    case Break::Lf:
        return "\n";
    case Break::Cr:
        return "\r";
    case Break::None:
        break;
    }
    return {};
}

// One block of the document in the program's terms: its text encoded in the code page and the
// break that follows it (None for the last block). Kept for every block, so that reading the
// text or a byte offset never encodes more than the blocks a change touched.
struct Line {
    Text bytes;
    Break end = Break::None;
    // Every byte below 0x80: code unit i of the block is byte i.
    bool ascii = true;
};

bool IsAscii(std::string_view bytes) {
    std::size_t pos = 0;
    for (; pos + sizeof(std::uint64_t) <= bytes.size(); pos += sizeof(std::uint64_t)) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, bytes.data() + pos, sizeof chunk);
        if ((chunk & 0x8080808080808080ULL) != 0) {
            return false;
        }
    }
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Line EncodeLine(QStringView text, Break end) {
    Line line{EncodeFromDisplay(text), end, false};
    line.ascii = line.bytes.size() == static_cast<std::size_t>(text.size()) && IsAscii(line.bytes);
    return line;
}

// Calls visit(bytes, break) for each line of text, split the way QTextCursor::insertText splits
// its decoded text: CR LF, LF and a lone CR each end a block (decoding never joins a CR or LF byte
// into another character); the last line's break is None. The next CR and the next LF are each
// looked for with memchr, which matters on a large text.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit) {
    const auto next = [text](char c, std::size_t from) {
        const void* found = std::memchr(text.data() + from, c, text.size() - from);
        return found == nullptr
                   ? text.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    };
    std::size_t start = 0;
    std::size_t nextCr = next('\r', 0);
    std::size_t nextLf = next('\n', 0);
    while (std::min(nextCr, nextLf) < text.size()) {
        const std::size_t pos = std::min(nextCr, nextLf);
        Break kind = pos == nextLf ? Break::Lf : Break::Cr;
        std::size_t after = pos + 1;
        if (kind == Break::Cr && after < text.size() && nextLf == after) {
            kind = Break::CrLf;
            ++after;
        }
        visit(text.substr(start, pos - start), kind);
        start = after;
        nextCr = nextCr < after ? next('\r', after) : nextCr;
        nextLf = nextLf < after ? next('\n', after) : nextLf;
    }
    visit(text.substr(start), Break::None);
}

// The lines of text into lines, reusing the lines already there and their buffers: a large text
// written over another one costs no allocation per line.
void AssignLines(std::string_view text, std::vector<Line>& lines) {
    std::size_t count = 0;
    ForEachLine(text, [&lines, &count](std::string_view bytes, Break kind) {
        if (count == lines.size()) {
            lines.emplace_back();
        }
        Line& line = lines[count++];
        line.bytes.assign(bytes);
        line.end = kind;
        line.ascii = IsAscii(bytes);
    });
    lines.resize(count);
    // A small text after a large one does not keep the large one's table.
    if (lines.capacity() > 4 * count + 64) {
        lines.shrink_to_fit();
    }
}

std::vector<Break> BreaksOf(std::string_view text) {
    std::vector<Break> breaks;
    ForEachLine(text, [&breaks](std::string_view, Break kind) {
        if (kind != Break::None) {
            breaks.push_back(kind);
        }
    });
    return breaks;
}

// The code point at unit i of text and how many units it takes.
std::pair<char32_t, qsizetype> CodePointAt(QStringView text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(unit, text[i + 1].unicode()), 2};
    }
    return {unit, 1};
}

// Bytes before code unit pos of a block; a position inside a surrogate pair counts from the
// pair's start.
std::size_t BytesBefore(const Line& line, QStringView text, qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    if (line.ascii) {
        return static_cast<std::size_t>(pos);
    }
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < pos;) {
        const auto [codePoint, units] = CodePointAt(text, i);
        if (i + units > pos) {
            break;
        }
        bytes += EncodedLength(codePoint);
        i += units;
    }
    return bytes;
}

// The code unit of a block where byte offset bytes falls; inside a character, its start.
qsizetype PositionOfBytes(const Line& line, QStringView text, std::size_t bytes) {
    if (line.ascii) {
        return static_cast<qsizetype>(std::min<std::size_t>(bytes, text.size()));
    }
    std::size_t sum = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [codePoint, units] = CodePointAt(text, i);
        const std::size_t length = EncodedLength(codePoint);
        if (sum + length > bytes) {
            break;
        }
        sum += length;
        i += units;
    }
    return i;
}

// Whether line, its break included, stands in text at offset at as a line of its own there: the
// same bytes, and a CR break that text does not follow with an LF (that would make a CR LF).
bool LineStandsAt(const Line& line, std::string_view text, std::size_t at) {
    const std::string_view breakBytes = BreakBytes(line.end);
    const std::size_t length = line.bytes.size() + breakBytes.size();
    if (text.size() - at < length || text.compare(at, line.bytes.size(), line.bytes) != 0 ||
        text.compare(at + line.bytes.size(), breakBytes.size(), breakBytes) != 0) {
        return false;
    }
    const std::size_t after = at + length;
    return line.end != Break::Cr || after == text.size() || text[after] != '\n';
}

// Whether a line of text can start at offset at: at the start, or right after a break that does
// not run on into it (a CR before an LF is one break with it).
bool StartsLine(std::string_view text, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const char before = text[at - 1];
    return before == '\n' || (before == '\r' && (at == text.size() || text[at] != '\n'));
}

// The whole lines a new text shares with the lines shown, at its start and at its end; what lies
// between is all that a write of the text has to change.
struct SharedLines {
    std::size_t headLines = 0;
    std::size_t headBytes = 0;
    std::size_t tailLines = 0;
    std::size_t tailBytes = 0;
};

SharedLines FindSharedLines(const std::vector<Line>& lines, std::string_view text) {
    SharedLines shared;
    // The last line has no break: only the tail can hold it.
    while (shared.headLines + 1 < lines.size() &&
           LineStandsAt(lines[shared.headLines], text, shared.headBytes)) {
        const Line& line = lines[shared.headLines++];
        shared.headBytes += line.bytes.size() + BreakLength(line.end);
    }
    while (shared.headLines + shared.tailLines < lines.size()) {
        const Line& line = lines[lines.size() - 1 - shared.tailLines];
        const std::size_t length = line.bytes.size() + BreakLength(line.end);
        if (text.size() - shared.headBytes - shared.tailBytes < length) {
            break;
        }
        const std::size_t at = text.size() - shared.tailBytes - length;
        if (!LineStandsAt(line, text, at) || !StartsLine(text, at)) {
            break;
        }
        ++shared.tailLines;
        shared.tailBytes += length;
    }
    return shared;
}

// The characters Qt's insertText takes for the break.
QLatin1StringView BreakText(Break kind) {
    const std::string_view bytes = BreakBytes(kind);
    return QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Code units two texts share at the start, never ending inside a surrogate pair or between the
// CR and the LF of either text.
qsizetype SharedHead(QStringView a, QStringView b) {
    const qsizetype limit = std::min(a.size(), b.size());
    qsizetype units = 0;
    while (units < limit && a[units] == b[units]) {
        ++units;
    }
    if (units > 0 && a[units - 1].isHighSurrogate()) {
        --units;
    }
    const auto lfAt = [units](QStringView text) {
        return units < text.size() && text[units] == u'\n';
    };
    if (units > 0 && a[units - 1] == u'\r' && (lfAt(a) || lfAt(b))) {
        --units;
    }
    return units;
}

// Code units two texts share at the end, at most limit, with the same care as SharedHead.
qsizetype SharedTail(QStringView a, QStringView b, qsizetype limit) {
    qsizetype units = 0;
    while (units < limit && a[a.size() - 1 - units] == b[b.size() - 1 - units]) {
        ++units;
    }
    if (units > 0 && a[a.size() - units].isLowSurrogate()) {
        --units;
    }
    const auto crBefore = [&units](QStringView text) {
        return units < text.size() && text[text.size() - units - 1] == u'\r';
    };
    if (units > 0 && a[a.size() - units] == u'\n' && (crBefore(a) || crBefore(b))) {
        --units;
    }
    return units;
}

// The keys that belong to the main window's accelerators: the edit box must let them through.
bool IsWindowAccelerator(const QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

// About as many characters as one screen of the edit box shows.
constexpr int kFirstScreenChars = 16 * 1024;

// Qt lays out a block's lines and then drops their shaped glyphs, so painting the block, and
// every caret and selection query in it, shapes its text again. The blocks at the top of a new
// text, which its first screen shows, keep them: its first paint shapes each line once. The bound
// keeps a text of long lines from holding more than a screen's shaping.
void KeepFirstScreenShaped(const QTextDocument& document) {
    int characters = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        characters += block.length();
        if (characters > kFirstScreenChars) {
            return;
        }
        block.layout()->setCacheEnabled(true);
    }
}

// Qt's default wrapping breaks a line at a word boundary and, in a run of text without one,
// looks over the rest of the run again for every screen line it fills: a line of 400,000 digits,
// an encrypted label of 200 KB, took 18 s to lay out. Breaking anywhere is linear. A text
// holding a run longer than this wraps anywhere; no screen line could hold such a run whole.
constexpr std::size_t kLongestRunForWordWrap = 4096;

// Whether the bytes hold a run of printable ASCII without a space longer than the bound. Any
// other byte (a space, a break, a byte of a Chinese character) lets the line break there.
bool HasUnbreakableRun(std::string_view bytes) {
    std::size_t run = 0;
    for (const char c : bytes) {
        const bool joins = c > ' ' && c < '\x7f';
        run = joins ? run + 1 : 0;
        if (run > kLongestRunForWordWrap) {
            return true;
        }
    }
    return false;
}

} // namespace

struct EditBox::State {
    class Scope;

    EditBox* owner = nullptr;
    QPointer<Widget> widget;
    std::vector<Line> lines = std::vector<Line>(1);
    std::array<std::size_t, kBreakKinds> breakCounts{};
    std::int32_t writtenStart = 0;
    std::int32_t writtenLength = 0;
    bool wrapping = true;
    Break newLineBreak = Break::CrLf; // for a text without breaks (SetNewLineBreak)

    // A whole-text write replaces the line table itself; the document's notice is not needed.
    int rebuilding = 0;
    // Inside one of the adapter's own edits (or a keystroke) every change is a text change and
    // the event waits for the end of the edit.
    int scopeDepth = 0;
    bool pendingEvent = false;
    // The breaks of bytes being inserted, in order, for the block separators Qt makes of them.
    std::vector<Break> insertedBreaks;
    std::size_t nextInsertedBreak = 0;

    QTextDocument* Document() const;
    void CountBreaks();
    void RebuildFromDocument();
    Break TypedBreak() const;
    Break NextNewBreak(Break typed);
    void OnContentsChange(int from, int removed, int added);
    void OnContentsChanged();
    void FlushEvent();

    std::size_t TotalBytes() const;
    std::size_t ByteOffsetOf(int position) const;
    int PositionOfByte(std::size_t offset) const;
    Text BytesBetween(std::size_t start, std::size_t end) const;
    void SelectBytes(std::size_t anchor, std::size_t position, bool scroll);
    void InsertBytes(QTextCursor& cursor, std::string_view bytes);
    void ReplaceAll(std::string_view text);
    bool ReplaceChangedLines(std::string_view text);
    void ReplaceSelected(const Text& text, UndoFlag undo);
    void InsertClipboardText(const QString& text);
    void WrapAnywhere();
    void WrapAtWords();
    int LinesOf(const QTextBlock& block) const;
    bool FitsOnOneLine(const QTextBlock& block) const;

    // The advance of each ASCII character in the font they were measured for.
    mutable std::optional<QFont> advancesFont;
    mutable std::array<qreal, 128> asciiAdvances{};
};

// Holds back TextChanged until the outermost of the adapter's edits ends, then raises it once
// when anything changed.
class EditBox::State::Scope {
public:
    explicit Scope(State& state) : state_(state) { ++state_.scopeDepth; }
    ~Scope() {
        if (--state_.scopeDepth == 0) {
            state_.FlushEvent();
        }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    State& state_;
};

class EditBox::Widget : public QPlainTextEdit {
public:
    Widget(State& state, QWidget* parent) : QPlainTextEdit(parent), state_(state) {
        setObjectName(QString::fromUtf8("主框"));
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        KeepSelectionVisible();
    }

protected:
    bool event(QEvent* event) override {
        // Ignoring the override lets the window's QAction shortcut take the key.
        if (event->type() == QEvent::ShortcutOverride &&
            IsWindowAccelerator(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        return QPlainTextEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // The control's own undo is never reached through keys; the window's history is.
        if (IsWindowAccelerator(event) || event->matches(QKeySequence::Undo) ||
            event->matches(QKeySequence::Redo)) {
            event->ignore();
            return;
        }
        State::Scope scope(state_);
        QPlainTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        State::Scope scope(state_);
        QPlainTextEdit::inputMethodEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QPlainTextEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) {
            emit state_.owner->LeftButtonReleased();
        }
    }

    QMimeData* createMimeDataFromSelection() const override {
        auto* mime = new QMimeData;
        mime->setText(DecodeForDisplay(state_.owner->SelectedText()));
        return mime;
    }

    // Paste, middle-click and context-menu paste: the text keeps its own line breaks.
    void insertFromMimeData(const QMimeData* source) override {
        if (source == nullptr || !source->hasText()) {
            return;
        }
        state_.InsertClipboardText(source->text());
    }

    // A drop is done here as bytes, so a move inside the box keeps the moved breaks and bytes.
    void dropEvent(QDropEvent* event) override {
        QDragLeaveEvent leave; // clears the drop caret the drag painted
        QPlainTextEdit::dragLeaveEvent(&leave);
        const QMimeData* mime = event->mimeData();
        if (isReadOnly() || mime == nullptr || !mime->hasText()) {
            event->ignore();
            return;
        }
        QTextCursor drop = cursorForPosition(event->position().toPoint());
        QTextCursor selection = textCursor();
        const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
        if (move && drop.position() >= selection.selectionStart() &&
            drop.position() <= selection.selectionEnd()) {
            event->ignore();
            return;
        }
        const Text bytes = move ? state_.owner->SelectedText() : EncodeFromDisplay(mime->text());
        event->acceptProposedAction();
        State::Scope scope(state_);
        if (move) {
            selection.removeSelectedText(); // drop moves with the removed text
        }
        state_.InsertBytes(drop, bytes);
        setTextCursor(drop);
        ensureCursorVisible();
    }

    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            KeepSelectionVisible();
        }
    }

private:
    // The selection is drawn in the inactive colours while the box has no focus: make them the
    // active ones so that it stays visible.
    void KeepSelectionVisible() {
        QPalette colours = palette();
        const QColor highlight = colours.color(QPalette::Active, QPalette::Highlight);
        const QColor highlightedText = colours.color(QPalette::Active, QPalette::HighlightedText);
        if (colours.color(QPalette::Inactive, QPalette::Highlight) == highlight &&
            colours.color(QPalette::Inactive, QPalette::HighlightedText) == highlightedText) {
            return;
        }
        colours.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, highlightedText);
        setPalette(colours);
    }

    State& state_;
};

QTextDocument* EditBox::State::Document() const {
    return widget->document();
}

void EditBox::State::CountBreaks() {
    breakCounts.fill(0);
    for (const Line& line : lines) {
        ++breakCounts[static_cast<std::size_t>(line.end)];
    }
}

// Only when the table and the document disagree, which the change notices should never let
// happen: the text is kept, unknown breaks become the typed break.
void EditBox::State::RebuildFromDocument() {
    lines.clear();
    QTextDocument* document = Document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const bool last = !block.next().isValid();
        lines.push_back(EncodeLine(block.text(), last ? Break::None : Break::CrLf));
    }
    CountBreaks();
}

// LF when every break in the text is LF, CR LF when any is not; without a break, the document's.
Break EditBox::State::TypedBreak() const {
    const std::size_t lf = breakCounts[static_cast<std::size_t>(Break::Lf)];
    const std::size_t others = breakCounts[static_cast<std::size_t>(Break::CrLf)] +
                               breakCounts[static_cast<std::size_t>(Break::Cr)];
    if (lf == 0 && others == 0) {
        return newLineBreak;
    }
    return others == 0 ? Break::Lf : Break::CrLf;
}

Break EditBox::State::NextNewBreak(Break typed) {
    if (nextInsertedBreak < insertedBreaks.size()) {
        return insertedBreaks[nextInsertedBreak++];
    }
    return typed;
}

// The document changed in [from, from + removed) of the old text, now [from, from + added).
// Old blocks k..k+r became new blocks k..k+a: the separators inside the range are new (typed,
// or those of the inserted bytes), the break after the range is the one that was there.
void EditBox::State::OnContentsChange(int from, int removed, int added) {
    if (rebuilding > 0) {
        return;
    }
    QTextDocument* document = Document();
    const int last = std::max(0, document->characterCount() - 1);
    const QTextBlock first = document->findBlock(std::clamp(from, 0, last));
    const int k = first.blockNumber();
    const int a = document->findBlock(std::clamp(from + added, 0, last)).blockNumber() - k;
    const int oldCount = static_cast<int>(lines.size());
    const int r = oldCount - document->blockCount() + a;
    if (k < 0 || a < 0 || r < 0 || k + r >= oldCount) {
        RebuildFromDocument();
        pendingEvent = true;
        return;
    }

    std::vector<Line> fresh;
    fresh.reserve(static_cast<std::size_t>(a) + 1);
    QTextBlock block = first;
    for (int i = 0; i <= a; ++i, block = block.next()) {
        fresh.push_back(EncodeLine(block.text(), Break::None));
    }
    // Outside the adapter's own edits, a change that leaves every byte as it was is a format
    // change (Qt reports those the same way): no event.
    if (scopeDepth == 0 && removed == added && a == r) {
        bool same = true;
        for (int i = 0; i <= a && same; ++i) {
            same = fresh[static_cast<std::size_t>(i)].bytes ==
                   lines[static_cast<std::size_t>(k) + static_cast<std::size_t>(i)].bytes;
        }
        if (same) {
            return;
        }
    }

    const auto begin = lines.begin() + k;
    for (int i = 0; i < r; ++i) {
        --breakCounts[static_cast<std::size_t>(
            lines[static_cast<std::size_t>(k) + static_cast<std::size_t>(i)].end)];
    }
    const Break tail = lines[static_cast<std::size_t>(k) + static_cast<std::size_t>(r)].end;
    const Break typed = TypedBreak();
    for (int i = 0; i <= a; ++i) {
        Line& line = fresh[static_cast<std::size_t>(i)];
        line.end = i < a ? NextNewBreak(typed) : tail;
        if (i < a) {
            ++breakCounts[static_cast<std::size_t>(line.end)];
        }
    }
    if (r == a) {
        std::move(fresh.begin(), fresh.end(), begin);
    } else {
        lines.erase(begin, begin + r + 1);
        lines.insert(lines.begin() + k, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
    }
    pendingEvent = true;
}

// Qt's notice that an edit finished; outside the adapter's own edits this is where the event
// of a change made by Qt (context menu, drag away) is raised.
void EditBox::State::OnContentsChanged() {
    if (scopeDepth == 0) {
        FlushEvent();
    }
}

void EditBox::State::FlushEvent() {
    if (!pendingEvent) {
        return;
    }
    pendingEvent = false;
    emit owner->TextChanged();
}

std::size_t EditBox::State::TotalBytes() const {
    std::size_t total = 0;
    for (const Line& line : lines) {
        total += line.bytes.size() + BreakLength(line.end);
    }
    return total;
}

std::size_t EditBox::State::ByteOffsetOf(int position) const {
    QTextDocument* document = Document();
    QTextBlock block = document->findBlock(position);
    if (!block.isValid()) {
        block = document->lastBlock();
    }
    const auto k = static_cast<std::size_t>(block.blockNumber());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < k; ++i) {
        offset += lines[i].bytes.size() + BreakLength(lines[i].end);
    }
    return offset + BytesBefore(lines[k], block.text(), position - block.position());
}

// A byte offset inside a character or a CR LF maps to its start; past the end, to the end. The
// line is found in the table, and only its block in the document: walking the document's blocks
// costs far more than adding up the lines' sizes.
int EditBox::State::PositionOfByte(std::size_t offset) const {
    std::size_t k = 0;
    bool onBreak = false;
    while (k + 1 < lines.size() && offset > lines[k].bytes.size()) {
        offset -= lines[k].bytes.size();
        if (offset < BreakLength(lines[k].end)) {
            onBreak = true;
            break;
        }
        offset -= BreakLength(lines[k].end);
        ++k;
    }
    const QTextBlock block = Document()->findBlockByNumber(static_cast<int>(k));
    if (!block.isValid()) {
        return Document()->characterCount() - 1;
    }
    if (onBreak) {
        return block.position() + block.length() - 1;
    }
    return block.position() + static_cast<int>(PositionOfBytes(lines[k], block.text(), offset));
}

Text EditBox::State::BytesBetween(std::size_t start, std::size_t end) const {
    Text out;
    std::size_t lineStart = 0;
    for (const Line& line : lines) {
        if (lineStart >= end) {
            break;
        }
        const std::string_view breakBytes = BreakBytes(line.end);
        const std::size_t lineEnd = lineStart + line.bytes.size() + breakBytes.size();
        if (lineEnd > start) {
            const std::size_t from = std::max(start, lineStart) - lineStart;
            const std::size_t to = std::min(end, lineEnd) - lineStart;
            const std::string_view bytes = line.bytes;
            if (from < bytes.size()) {
                out.append(bytes.substr(from, std::min(to, bytes.size()) - from));
            }
            if (to > bytes.size()) {
                const std::size_t breakFrom = std::max(from, bytes.size()) - bytes.size();
                out.append(breakBytes.substr(breakFrom, to - bytes.size() - breakFrom));
            }
        }
        lineStart = lineEnd;
    }
    return out;
}

void EditBox::State::SelectBytes(std::size_t anchor, std::size_t position, bool scroll) {
    QTextCursor cursor(Document());
    cursor.setPosition(PositionOfByte(anchor));
    cursor.setPosition(PositionOfByte(position), QTextCursor::KeepAnchor);
    widget->setTextCursor(cursor);
    if (scroll) {
        widget->ensureCursorVisible();
    }
}

// Replaces the cursor's selection with bytes; the cursor ends after them. The block separators
// Qt makes of the decoded text get the breaks the bytes had.
void EditBox::State::InsertBytes(QTextCursor& cursor, std::string_view bytes) {
    if (HasUnbreakableRun(bytes)) {
        WrapAnywhere();
    }
    insertedBreaks = BreaksOf(bytes);
    nextInsertedBreak = 0;
    cursor.insertText(DecodeForDisplay(bytes));
    insertedBreaks.clear();
    nextInsertedBreak = 0;
}

// The whole text at once, caret at 0, no event, outside the control's undo buffer. Qt's own
// setPlainText clears the document in one step; replacing a selection of the whole document
// would take its blocks out one by one first.
void EditBox::State::ReplaceAll(std::string_view text) {
    QTextDocument* document = Document();
    {
        const QSignalBlocker blocker(widget.data());
        if (ReplaceChangedLines(text)) {
            widget->setTextCursor(QTextCursor(document));
            widget->ensureCursorVisible();
            return;
        }
        // The wrapping changes while the text that can afford it is shown: a run too long for
        // word wrapping is never laid out with it.
        const bool unbreakable = HasUnbreakableRun(text);
        if (unbreakable) {
            WrapAnywhere();
        }
        ++rebuilding;
        widget->setPlainText(DecodeForDisplay(text));
        KeepFirstScreenShaped(*document);
        --rebuilding;
        if (!unbreakable) {
            WrapAtWords();
        }
        AssignLines(text, lines);
        if (static_cast<int>(lines.size()) != document->blockCount()) {
            RebuildFromDocument();
        }
        CountBreaks();
    }
    widget->setTextCursor(QTextCursor(document));
    widget->ensureCursorVisible();
}

// A whole-text write that keeps the lines the new text shares with the shown one at its start
// and end and replaces only what lies between, in one cursor edit: undoing one keystroke in a
// large text then costs about that keystroke, not a new layout of the whole text. The box ends
// as setPlainText leaves it: its own undo buffer empty, not modified. False, with nothing
// changed, when most of the text differs: there one setPlainText is the faster write.
bool EditBox::State::ReplaceChangedLines(std::string_view text) {
    QTextDocument* document = Document();
    if (static_cast<int>(lines.size()) != document->blockCount()) {
        return false;
    }
    const SharedLines shared = FindSharedLines(lines, text);
    const std::size_t oldTotal = TotalBytes();
    // Removing and inserting in place costs about as much per byte as setPlainText, which
    // measured level with it at half of the text changed: a third keeps clear of that.
    const std::size_t kept = shared.headBytes + shared.tailBytes;
    if (3 * ((oldTotal - kept) + (text.size() - kept)) > oldTotal + text.size()) {
        return false;
    }
    const auto firstLine = static_cast<int>(shared.headLines);
    const auto endLine = static_cast<int>(lines.size() - shared.tailLines);

    // The shown middle as the characters insertText would take for it, and where each of its
    // lines starts in the document and in those characters.
    QString before;
    std::vector<std::pair<qsizetype, int>> lineStarts;
    QTextBlock block = document->findBlockByNumber(firstLine);
    for (int k = firstLine; k < endLine; ++k, block = block.next()) {
        lineStarts.emplace_back(before.size(), block.position());
        before += block.text();
        before += BreakText(lines[static_cast<std::size_t>(k)].end);
    }
    const int middleEnd = shared.tailLines > 0 ? document->findBlockByNumber(endLine).position()
                                               : document->characterCount() - 1;
    lineStarts.emplace_back(before.size(), middleEnd);
    const std::string_view middle =
        text.substr(shared.headBytes, text.size() - shared.headBytes - shared.tailBytes);
    const QString after = DecodeForDisplay(middle);

    const qsizetype head = SharedHead(before, after);
    const qsizetype tail = SharedTail(before, after, std::min(before.size(), after.size()) - head);
    // A unit offset in before, never between a CR and its LF: a break is one document character.
    const auto documentPosition = [&lineStarts](qsizetype unit) {
        const auto line = std::prev(std::upper_bound(
            lineStarts.begin(), lineStarts.end(), unit,
            [](qsizetype u, const std::pair<qsizetype, int>& start) { return u < start.first; }));
        return line->second + static_cast<int>(unit - line->first);
    };
    QTextCursor cursor(document);
    cursor.setPosition(documentPosition(head));
    cursor.setPosition(documentPosition(before.size() - tail), QTextCursor::KeepAnchor);
    const QString inserted = after.mid(head, after.size() - head - tail);

    // The kept lines were shown wrapping as they do; only the new middle can need more.
    if (HasUnbreakableRun(middle)) {
        WrapAnywhere();
    }
    // The write stays out of the box's own undo buffer and leaves it empty.
    document->setUndoRedoEnabled(false);
    ++rebuilding;
    cursor.beginEditBlock();
    if (inserted.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(inserted);
    }
    cursor.endEditBlock();
    --rebuilding;
    document->setUndoRedoEnabled(true);
    document->setModified(false);

    std::vector<Line> fresh;
    ForEachLine(middle, [&fresh](std::string_view bytes, Break kind) {
        fresh.push_back(Line{Text(bytes), kind, IsAscii(bytes)});
    });
    // Before a kept tail the middle ends with a break: the empty line after it is the tail's.
    if (shared.tailLines > 0) {
        fresh.pop_back();
    }
    const auto begin = lines.begin() + firstLine;
    if (fresh.size() == static_cast<std::size_t>(endLine - firstLine)) {
        std::move(fresh.begin(), fresh.end(), begin);
    } else {
        lines.erase(begin, lines.begin() + endLine);
        lines.insert(lines.begin() + firstLine, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
    }
    if (static_cast<int>(lines.size()) != document->blockCount()) {
        RebuildFromDocument();
    }
    CountBreaks();
    return true;
}

void EditBox::State::ReplaceSelected(const Text& text, UndoFlag undo) {
    Scope scope(*this);
    QTextDocument* document = Document();
    QTextCursor cursor = widget->textCursor();
    if (undo == UndoFlag::NotUndoable) {
        document->setUndoRedoEnabled(false);
    }
    InsertBytes(cursor, text);
    if (undo == UndoFlag::NotUndoable) {
        document->setUndoRedoEnabled(true);
    }
    widget->setTextCursor(cursor);
    widget->ensureCursorVisible();
}

void EditBox::State::InsertClipboardText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    Scope scope(*this);
    QTextCursor cursor = widget->textCursor();
    InsertBytes(cursor, EncodeFromDisplay(text));
    widget->setTextCursor(cursor);
    widget->ensureCursorVisible();
}

// A change of wrapping lays the whole text out again, so each is made only when it changes.
void EditBox::State::WrapAnywhere() {
    if (widget->wordWrapMode() != QTextOption::WrapAnywhere) {
        widget->setWordWrapMode(QTextOption::WrapAnywhere);
    }
}

void EditBox::State::WrapAtWords() {
    if (widget->wordWrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
        widget->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

// True when the block is a line of plain ASCII that ends well before the right edge, the common
// case: summing cached advances is far cheaper than laying the block out, which costs as much as
// drawing it, and the caret's line number would otherwise lay out every line above the caret in a
// large text. The sum is padded against kerning; other characters may come from a fallback font
// of another width, so they always take the layout.
bool EditBox::State::FitsOnOneLine(const QTextBlock& block) const {
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Document()->documentLayout());
    if (layout == nullptr) {
        return false;
    }
    // The wrapping width is the viewport's; Qt takes the margins off it.
    const qreal available =
        widget->viewport()->width() - 2 * Document()->documentMargin() - layout->cursorWidth() - 2;
    const QFont font = Document()->defaultFont();
    if (font != advancesFont) { // also the first time: nothing is measured yet
        const QFontMetricsF metrics(font);
        for (std::size_t code = 0; code < asciiAdvances.size(); ++code) {
            asciiAdvances[code] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(code)));
        }
        advancesFont = font;
    }
    const qreal tab = Document()->defaultTextOption().tabStopDistance();
    constexpr qreal kKerningPad = 1.05;
    qreal width = 0;
    for (const QChar c : block.text()) {
        const char16_t code = c.unicode();
        const bool printable = code >= 0x20 && code < 0x7F;
        if (!printable && code != u'\t') {
            return false;
        }
        width += code == u'\t' ? tab : asciiAdvances[code] * kKerningPad;
        if (width > available) {
            return false;
        }
    }
    return true;
}

// Displayed lines of a block: its layout's lines while wrapping (laid out now if Qt has not
// yet), else one per line separator inside it plus one.
int EditBox::State::LinesOf(const QTextBlock& block) const {
    if (!wrapping && !block.text().contains(QChar::LineSeparator)) {
        return 1;
    }
    if (wrapping && FitsOnOneLine(block)) {
        return 1;
    }
    Document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    return layout != nullptr ? std::max(1, layout->lineCount()) : 1;
}

EditBox::EditBox(QWidget* parent) : QObject(parent), state_(std::make_unique<State>()) {
    state_->owner = this;
    state_->widget = new Widget(*state_, parent);
    QTextDocument* document = state_->widget->document();
    state_->RebuildFromDocument();
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) {
                state_->OnContentsChange(from, removed, added);
            });
    connect(document, &QTextDocument::contentsChanged, this,
            [this] { state_->OnContentsChanged(); });
}

EditBox::~EditBox() {
    if (state_->widget != nullptr) {
        state_->widget->document()->disconnect(this);
        delete state_->widget.data();
    }
}

QPlainTextEdit* EditBox::widget() const {
    return state_->widget.data();
}

Text EditBox::ReadText() const {
    Text out;
    ReadTextInto(out);
    return out;
}

// The lines are copied into place one after the other: a large text has many short lines, and
// appending each one costs more than its bytes.
void EditBox::ReadTextInto(Text& out) const {
    const std::size_t total = state_->TotalBytes();
    text::PrepareBuffer(out, total);
    out.resize(total);
    char* to = out.data();
    for (const Line& line : state_->lines) {
        to = std::copy(line.bytes.begin(), line.bytes.end(), to);
        const std::string_view breakBytes = BreakBytes(line.end);
        to = std::copy(breakBytes.begin(), breakBytes.end(), to);
    }
}

void EditBox::WriteText(std::string_view text) {
    state_->ReplaceAll(text);
    state_->pendingEvent = false;
    emit TextChanged();
}

bool EditBox::IsEmpty() const {
    return state_->widget->document()->isEmpty();
}

void EditBox::SetNewLineBreak(text::LineBreak lineBreak) {
    state_->newLineBreak = lineBreak == text::LineBreak::Lf ? Break::Lf : Break::CrLf;
}

std::int32_t EditBox::SelectionStart() const {
    return static_cast<std::int32_t>(
        state_->ByteOffsetOf(state_->widget->textCursor().selectionStart()));
}

void EditBox::SetSelectionStart(std::int32_t start) {
    const std::size_t total = state_->TotalBytes();
    const std::size_t from =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, start)), total);
    state_->writtenStart = static_cast<std::int32_t>(from);
    const std::size_t to = std::min(total, from + static_cast<std::size_t>(state_->writtenLength));
    state_->SelectBytes(from, to, true);
}

void EditBox::SetSelectionLength(std::int32_t length) {
    state_->writtenLength = std::max(0, length);
    const std::size_t total = state_->TotalBytes();
    const std::size_t from =
        std::min<std::size_t>(static_cast<std::size_t>(state_->writtenStart), total);
    const std::size_t to = std::min(total, from + static_cast<std::size_t>(state_->writtenLength));
    state_->SelectBytes(from, to, true);
}

void EditBox::PlaceCaret(std::int32_t offset) {
    state_->writtenLength = 0;
    SetSelectionStart(offset);
}

Text EditBox::SelectedText() const {
    const QTextCursor cursor = state_->widget->textCursor();
    if (!cursor.hasSelection()) {
        return {};
    }
    return state_->BytesBetween(state_->ByteOffsetOf(cursor.selectionStart()),
                                state_->ByteOffsetOf(cursor.selectionEnd()));
}

void EditBox::WriteSelectedText(const Text& text) {
    const State::Scope scope(*state_);
    state_->ReplaceSelected(text, UndoFlag::NotUndoable);
    state_->pendingEvent = true;
}

bool EditBox::HasInputFocus() const {
    return state_->widget->hasFocus();
}

void EditBox::CopySelectionToClipboard() {
    const Text selected = SelectedText();
    if (selected.empty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(DecodeForDisplay(selected));
}

void EditBox::PasteFromClipboard() {
    state_->InsertClipboardText(QGuiApplication::clipboard()->text());
}

void EditBox::ReplaceSelection(const Text& text, UndoFlag undo) {
    state_->ReplaceSelected(text, undo);
}

// A start of -1 removes the selection and keeps the caret; an end of -1 is the end of the text.
void EditBox::SelectRange(std::int32_t start, std::int32_t end) {
    if (start < 0) {
        QTextCursor cursor = state_->widget->textCursor();
        cursor.clearSelection();
        state_->widget->setTextCursor(cursor);
        return;
    }
    const std::size_t total = state_->TotalBytes();
    const std::size_t to =
        end < 0 ? total : std::min<std::size_t>(static_cast<std::size_t>(end), total);
    state_->SelectBytes(std::min<std::size_t>(static_cast<std::size_t>(start), total), to, false);
}

void EditBox::WriteTextWithoutEvent(std::string_view text) {
    state_->ReplaceAll(text);
    state_->pendingEvent = false;
}

std::uint32_t EditBox::PackedSelectionBounds() const {
    const QTextCursor cursor = state_->widget->textCursor();
    const auto start = static_cast<std::uint32_t>(state_->ByteOffsetOf(cursor.selectionStart()));
    const auto end = static_cast<std::uint32_t>(state_->ByteOffsetOf(cursor.selectionEnd()));
    return (start & 0xFFFFu) | ((end & 0xFFFFu) << 16);
}

// An offset of -1 asks for the line of the selection start.
std::int32_t EditBox::DisplayedLineOf(std::int32_t offset) const {
    QTextDocument* document = state_->Document();
    const int position = offset < 0 ? state_->widget->textCursor().selectionStart()
                                    : state_->PositionOfByte(static_cast<std::size_t>(offset));
    const QTextBlock target = document->findBlock(position);
    std::int32_t line = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block != target;
         block = block.next()) {
        line += state_->LinesOf(block);
    }
    if (!target.isValid() || state_->LinesOf(target) == 1) {
        return line;
    }
    const QTextLine textLine = target.layout()->lineForTextPosition(position - target.position());
    return line + (textLine.isValid() ? textLine.lineNumber() : 0);
}

// A line of -1 is the line of the selection start; a line past the last gives -1.
std::int32_t EditBox::DisplayedLineStart(std::int32_t line) const {
    if (line < 0) {
        line = DisplayedLineOf(-1);
    }
    QTextDocument* document = state_->Document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int count = state_->LinesOf(block);
        if (line < count) {
            const int start = count == 1 ? 0 : block.layout()->lineAt(line).textStart();
            return static_cast<std::int32_t>(state_->ByteOffsetOf(block.position() + start));
        }
        line -= count;
    }
    return -1;
}

void EditBox::ShowHorizontalScrollBar() {
    state_->wrapping = false;
    state_->widget->setLineWrapMode(QPlainTextEdit::NoWrap);
    state_->widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace quorvel::ui
