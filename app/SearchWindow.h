#pragma once

#include "workspace/SearchSession.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;

// The window "全部查找": a text, the case switch and 查找 over every document in the tree, the
// matching lines as they are found, and a row followed into the tree and the edit box on a double
// click or Enter. The rows, the counts and the running search are the SearchSession's; the window
// only shows them.
namespace quorvel::app {

// The session's rows as a table: document, label, line number and the line. Owns nothing; the
// session outlives it.
class SearchResultsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DocumentColumn, LabelColumn, LineColumn, TextColumn, ColumnCount };
    // The matches of a TextColumn cell as QPoint(start, length) in the displayed string.
    static constexpr int kHighlightRole = Qt::UserRole + 1;

    explicit SearchResultsModel(const workspace::SearchSession& session, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const workspace::SearchSession& session_;
    int shownRows_ = 0; // the rows the view has been told of
};

// Draws a line with its matches on a highlighted ground.
class MatchHighlightDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Owns its controls and the model; borrows the session, which outlives it. Deletes itself when
// the user closes it; closing cancels the running search.
class SearchWindow final : public QDialog {
    Q_OBJECT
public:
    SearchWindow(workspace::SearchSession& session, QWidget* owner);

    // Puts text into the field and searches for it.
    void SearchFor(const QString& text);
    // Searches for the field's text with the case switch as it stands.
    void Search();
    // Follows the row and says in the status line when it could not.
    void FollowRow(int row);
    // The edit box a followed match is selected in and the tree its label is selected in, kept
    // out from under this window; borrowed.
    void WatchOver(QPlainTextEdit* editor, QTreeView* tree);

    QLineEdit* Field() const { return field_; }
    QCheckBox* IgnoreCase() const { return ignoreCase_; }
    QTreeView* Results() const { return results_; }
    QLabel* Status() const { return status_; }
    QProgressBar* Progress() const { return progress_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowProgress();
    void ShowStatus();
    void SpanUnreadableRows(int first, int count);
    void KeepSelectionInSight();

    workspace::SearchSession& session_;
    SearchResultsModel* model_ = nullptr;
    QLineEdit* field_ = nullptr;
    QCheckBox* ignoreCase_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTreeView* results_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* progressDelay_ = nullptr;
    QPointer<QPlainTextEdit> editor_;
    QPointer<QTreeView> tree_;
};

// 全部查找(&S), Ctrl+Shift+F and the toolbar's search field. Owns the session and the open window
// (deleted before the session); the user's close deletes the window sooner, and the next open
// makes a fresh one over the same session. Borrows the workspace and the owner window, which
// outlive it. Owned by the main window.
class SearchAll final : public QObject {
    Q_OBJECT
public:
    SearchAll(workspace::Workspace& workspace, QWidget* owner);
    ~SearchAll() override;
    SearchAll(const SearchAll&) = delete;
    SearchAll& operator=(const SearchAll&) = delete;

    // Opens the window (or brings it forward) with the focus in its field.
    void Open();
    // Opens the window and searches for text.
    void OpenAndSearch(const QString& text);

    workspace::SearchSession& Session() { return *session_; }
    // The open window, or nullptr.
    SearchWindow* Window() const { return window_.data(); }

private:
    workspace::Workspace& workspace_;
    std::unique_ptr<workspace::SearchSession> session_;
    QWidget* owner_ = nullptr;
    QPointer<SearchWindow> window_;
};

} // namespace quorvel::app
