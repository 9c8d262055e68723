// 全部查找 on the real main window: the menu item, its key and the toolbar's field open the
// window, the rows show with their matches marked, Enter on a row follows it into the tree and
// the edit box, and closing the window stops the search.
#include "app/SearchWindow.h"

#include "MainWindowFixture.h"
#include "store/Document.h"
#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "text/Words.h"
#include "ui/EditBox.h"
#include "ui/TreeView.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <optional>

namespace quorvel::app::testing {
namespace {

constexpr std::string_view kSettings = "[配置]\r\n当前文件={dir}/a.txt\r\n当前标签=x\r\n自动保存=真"
                                       "\r\n[文件]\r\n1={dir}/a.txt\r\n2={dir}/b.txt\r\n";

class SearchWindowTest : public MainWindowTest {
protected:
    void StartOnLabelX() {
        a_ = WriteFile("a.txt", "[#x]\r\none two\r\n[#y]\r\nother");
        b_ = WriteFile("b.txt", "[#p]\r\nfirst\r\n中文 needle and NEEDLE\r\n[#q]\r\nnone");
        WriteSettings(kSettings);
        Start();
        ShowActive();
        ASSERT_EQ(Window().workspace().CurrentLabel(), "x");
    }

    SearchWindow* SearchWin() { return Window().searchAll().Window(); }
    workspace::SearchSession& Session() { return Window().searchAll().Session(); }

    bool WaitForTheEnd() {
        return WaitUntil([this] { return Session().State() != workspace::SearchState::Running; });
    }

    // The marks of the first row's line: (first character, length) each.
    QList<QPoint> MarksOfFirstRow() {
        QList<QPoint> marks;
        const QVariantList values = SearchWin()
                                        ->Results()
                                        ->model()
                                        ->index(0, SearchResultsModel::TextColumn)
                                        .data(SearchResultsModel::kHighlightRole)
                                        .toList();
        for (const QVariant& value : values) {
            marks << value.toPoint();
        }
        return marks;
    }

    std::string a_;
    std::string b_;
};

TEST_F(SearchWindowTest, MenuItemOpensTheWindowWithItsControls) {
    StartOnLabelX();
    Window().action(CommandId::SearchEveryDocument)->trigger();

    SearchWindow* window = SearchWin();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &Window());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("全部查找"));
    auto* ignoreCase = window->findChild<QCheckBox*>(QStringLiteral("ignoreCase"));
    ASSERT_NE(ignoreCase, nullptr);
    EXPECT_EQ(ignoreCase->text(), QStringLiteral("不区分大小写"));
    EXPECT_TRUE(ignoreCase->isChecked());
    auto* button = window->findChild<QPushButton*>(QStringLiteral("searchButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("查找"));
    EXPECT_NE(window->findChild<QLineEdit*>(QStringLiteral("searchText")), nullptr);
    EXPECT_NE(window->findChild<QTreeView*>(QStringLiteral("searchResults")), nullptr);
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("searchStatus")), nullptr);
    EXPECT_FALSE(window->findChild<QProgressBar*>(QStringLiteral("searchProgress"))->isVisible());

    // The button searches the field's text with the switch as it stands.
    window->Field()->setText(QStringLiteral("NEEDLE"));
    ignoreCase->setChecked(false);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(Session().MatchCount(), 1u);
    EXPECT_TRUE(window->Status()->text().startsWith(QStringLiteral("1 处匹配，1 个文档，用时 ")))
        << window->Status()->text().toStdString();
}

// The field sits at the right end of the toolbar, after its last button.
TEST_F(SearchWindowTest, TheToolbarFieldSitsAfterTheLastButton) {
    StartOnLabelX();
    QLineEdit* field = Window().toolbarSearch();
    ASSERT_NE(field, nullptr);
    QToolBar* bar = Window().toolBar();
    const QList<QAction*> entries = bar->actions();
    ASSERT_GE(entries.size(), 16);
    const QWidget* lastButton = bar->widgetForAction(entries.at(14));
    const QPoint fieldLeft = field->mapTo(bar, QPoint(0, 0));
    EXPECT_GT(fieldLeft.x(), lastButton->geometry().right());
    EXPECT_GE(fieldLeft.x() + field->width(), bar->width() - 12);
}

// Enter in the toolbar field opens the window and searches for what was typed there.
TEST_F(SearchWindowTest, EnterInTheToolbarFieldSearches) {
    StartOnLabelX();
    QLineEdit* field = Window().toolbarSearch();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("needle"));
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_NE(SearchWin(), nullptr);
    EXPECT_EQ(SearchWin()->Field()->text(), QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    const QAbstractItemModel* model = SearchWin()->Results()->model();
    ASSERT_EQ(model->rowCount(), 1);
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
        cells << model->index(0, column).data().toString();
    }
    EXPECT_EQ(cells, (QStringList{QStringLiteral("b"), QStringLiteral("p"), QStringLiteral("2"),
                                  QStringLiteral("中文 needle and NEEDLE")}));
}

// Every match of a row is marked, counted in the string shown, not in bytes.
TEST_F(SearchWindowTest, EveryMatchOfARowIsMarkedByCharacters) {
    StartOnLabelX();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    ASSERT_EQ(SearchWin()->Results()->model()->rowCount(), 1);
    EXPECT_EQ(MarksOfFirstRow(), (QList<QPoint>{QPoint(3, 6), QPoint(14, 6)}));
}

// In both code pages the window shows the line's characters and marks each match by characters,
// whatever the bytes of the characters before it; the text typed into the field is encoded in the
// code page before it is searched for.
struct CodePageCase {
    const char* name;
    CodePage codePage;
};

class SearchCodePageTest : public SearchWindowTest,
                           public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(SearchCodePageTest, MarksTheMatchesByCharacters) {
    const quorvel::testing::CodePageScope scope(GetParam().codePage);
    const Text line = text::InterfaceText("中文 needle，文字 NEEDLE");
    const std::string document =
        WriteFile("c.txt", "[#" + text::InterfaceText("标签") + "]\r\n" + line);
    WriteSettings("[" + text::InterfaceText("文件") + "]\r\n1=" + document + "\r\n");
    Start();
    Window().searchAll().OpenAndSearch(QStringLiteral("文字"));
    ASSERT_TRUE(WaitForTheEnd());
    const QList<QPoint> ownWord = MarksOfFirstRow();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());

    const QAbstractItemModel* model = SearchWin()->Results()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, SearchResultsModel::LabelColumn).data().toString(),
              QStringLiteral("标签"));
    EXPECT_EQ(model->index(0, SearchResultsModel::TextColumn).data().toString(),
              QStringLiteral("中文 needle，文字 NEEDLE"));
    EXPECT_EQ(MarksOfFirstRow(), (QList<QPoint>{QPoint(3, 6), QPoint(13, 6)}));
    EXPECT_EQ(ownWord, QList<QPoint>{QPoint(10, 2)});
}

INSTANTIATE_TEST_SUITE_P(CodePages, SearchCodePageTest,
                         ::testing::Values(CodePageCase{"Utf8", CodePage::Utf8},
                                           CodePageCase{"Gbk", CodePage::Gbk}),
                         quorvel::testing::CaseName());

// Enter on a row: the label left is saved, the label found is loaded and its match selected.
TEST_F(SearchWindowTest, EnterOnARowFollowsIt) {
    StartOnLabelX();
    Window().editBox().widget()->setFocus();
    QTest::keyClicks(Window().editBox().widget(), QStringLiteral("Z"));
    ASSERT_TRUE(Window().workspace().Current().edited);
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    QTreeView* results = SearchWin()->Results();
    results->setFocus();
    results->setCurrentIndex(results->model()->index(0, 0));

    QTest::keyClick(results, Qt::Key_Return);

    EXPECT_EQ(store::ReadSection(a_, "x").text, "Zone two");
    EXPECT_EQ(Window().workspace().CurrentDocument(), b_);
    EXPECT_EQ(Window().workspace().CurrentLabel(), "p");
    EXPECT_EQ(Window().tree().NodeText(Window().tree().Selection()), "p");
    EXPECT_EQ(Window().editBox().SelectedText(), "needle");
    EXPECT_EQ(Window().editBox().SelectionStart(), 7 + 7); // "first\r\n" and "中文 "
}

// A match far down a long label, or in its last lines, or in a label far down a long tree, is
// followed into sight: the search window, which stands over the lower part of the main window,
// never covers the line it selected nor the label's node.
struct HiddenLineCase {
    const char* name;
    int labelOfMatch; // of 60 labels
    int lineOfMatch;  // of 120 lines
};

// 60 labels of 120 lines, "the needle" on one line of one label, every other line "filler".
std::string LongNotebook(const HiddenLineCase& c) {
    std::string labels = "[#x]\r\none two\r\n";
    for (int label = 1; label <= 60; ++label) {
        labels += "[#l" + std::to_string(label) + "]";
        for (int line = 1; line <= 120; ++line) {
            const bool match = label == c.labelOfMatch && line == c.lineOfMatch;
            labels += match ? "\r\nthe needle" : "\r\nfiller";
        }
        labels += "\r\n";
    }
    return labels;
}

// A rectangle of a scroll area's viewport on the screen, or nothing when it is scrolled out.
std::optional<QRect> ShownOnScreen(const QAbstractScrollArea& area, const QRect& inViewport) {
    if (!area.viewport()->rect().contains(inViewport)) {
        return std::nullopt;
    }
    return QRect(area.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

class FollowIntoSightTest : public SearchWindowTest,
                            public ::testing::WithParamInterface<HiddenLineCase> {};

TEST_P(FollowIntoSightTest, TheSelectionStaysOutFromUnderTheWindow) {
    a_ = WriteFile("a.txt", LongNotebook(GetParam()));
    b_ = WriteFile("b.txt", "[#p]\r\nnothing");
    WriteSettings(kSettings);
    Start();
    ShowActive();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());

    SearchWin()->FollowRow(0);

    ASSERT_EQ(Window().editBox().SelectedText(), "needle");
    const QRect window = SearchWin()->frameGeometry();
    QPlainTextEdit* edit = Window().editBox().widget();
    const QRect caret = edit->cursorRect();
    const std::optional<QRect> line =
        ShownOnScreen(*edit, QRect(0, caret.top(), edit->viewport()->width(), caret.height()));
    ASSERT_TRUE(line.has_value());
    EXPECT_FALSE(window.intersects(*line))
        << "line at " << line->top() << ", window from " << window.top();
    QTreeView* tree = Window().tree().widget();
    const std::optional<QRect> node = ShownOnScreen(*tree, tree->visualRect(tree->currentIndex()));
    ASSERT_TRUE(node.has_value());
    EXPECT_FALSE(window.intersects(*node))
        << "node at " << node->top() << ", window from " << window.top();
}

INSTANTIATE_TEST_SUITE_P(Places, FollowIntoSightTest,
                         ::testing::Values(HiddenLineCase{"FarDown", 1, 60},
                                           HiddenLineCase{"LastLine", 1, 120},
                                           HiddenLineCase{"LabelFarDown", 45, 3}),
                         quorvel::testing::CaseName());

// The window opens over the lower part of the main window, but wholly on the screen, wherever the
// main window stands.
TEST_F(SearchWindowTest, OpensWhollyOnTheScreen) {
    StartOnLabelX();
    const QRect room = Window().screen()->availableGeometry();
    Window().move(room.right() - Window().frameGeometry().width() / 2,
                  room.bottom() - Window().frameGeometry().height() / 3);

    Window().searchAll().Open();

    ASSERT_NE(SearchWin(), nullptr);
    EXPECT_TRUE(room.contains(SearchWin()->frameGeometry()))
        << "window at " << SearchWin()->frameGeometry().x() << ","
        << SearchWin()->frameGeometry().y() << " size " << SearchWin()->frameGeometry().width()
        << "x" << SearchWin()->frameGeometry().height() << ", screen " << room.width() << "x"
        << room.height();
}

// A document changed since the search is searched again before its row is followed; the status
// line says when the match has gone, and nothing moves.
TEST_F(SearchWindowTest, SaysSoWhenTheMatchHasGone) {
    StartOnLabelX();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    WriteFile("b.txt", "[#p]\r\nfirst\r\nno more\r\n[#q]\r\nnone");

    SearchWin()->FollowRow(0);

    EXPECT_EQ(SearchWin()->Status()->text(), QStringLiteral("文档已更改，这一处已找不到"));
    EXPECT_EQ(SearchWin()->Results()->model()->rowCount(), 0);
    EXPECT_EQ(Window().workspace().CurrentLabel(), "x");
    EXPECT_EQ(Window().workspace().CurrentDocument(), a_);
}

// A row followed after one that could not be: the status line shows the counts again, not the
// problem of the row before.
TEST_F(SearchWindowTest, AFollowedRowClearsTheProblemOfTheRowBefore) {
    a_ = WriteFile("a.txt", "[#x]\r\none two\r\n[#y]\r\nother needle");
    b_ = WriteFile("b.txt", "[#p]\r\nfirst needle");
    WriteSettings(kSettings);
    Start();
    ShowActive();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    const QString counts = SearchWin()->Status()->text();
    WriteFile("b.txt", "[#p]\r\nfirst");
    SearchWin()->FollowRow(1);
    ASSERT_EQ(SearchWin()->Status()->text(), QStringLiteral("文档已更改，这一处已找不到"));

    SearchWin()->FollowRow(0);

    EXPECT_EQ(Window().workspace().CurrentLabel(), "y");
    EXPECT_EQ(SearchWin()->Status()->text(),
              QStringLiteral("1 处匹配，1 个文档，用时 %1 毫秒").arg(Session().Elapsed().count()));
    EXPECT_TRUE(counts.startsWith(QStringLiteral("2 处匹配，2 个文档")));
}

// A match far along a long line is still seen in the row: the line is shown from a little before
// it rather than from its start, past the column's edge.
TEST_F(SearchWindowTest, AMatchFarAlongALongLineIsMarkedInSight) {
    a_ = WriteFile("a.txt", "[#x]\r\none two\r\n[#y]\r\n" + std::string(600, 'w') + " needle end");
    b_ = WriteFile("b.txt", "[#p]\r\nnothing");
    WriteSettings(kSettings);
    Start();
    ShowActive();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    ASSERT_TRUE(WaitForTheEnd());
    QTreeView* results = SearchWin()->Results();
    ASSERT_EQ(results->model()->rowCount(), 1);
    results->clearSelection();
    results->setCurrentIndex({});

    const QImage shown = results->viewport()->grab().toImage();

    const QRect cell =
        results->visualRect(results->model()->index(0, SearchResultsModel::TextColumn));
    int marked = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= std::min(cell.right(), shown.width() - 1); ++x) {
            marked += shown.pixelColor(x, y) == QColor(255, 230, 0) ? 1 : 0;
        }
    }
    EXPECT_GT(marked, 0);
}

// From the keyboard alone: Enter on 查找, reached with Tab from the field, searches as a click
// does.
TEST_F(SearchWindowTest, EnterOnTheSearchButtonSearches) {
    StartOnLabelX();
    Window().searchAll().Open();
    QTest::keyClicks(SearchWin()->Field(), QStringLiteral("needle"));
    auto* button = SearchWin()->findChild<QPushButton*>(QStringLiteral("searchButton"));
    ASSERT_NE(button, nullptr);
    button->setFocus();

    QTest::keyClick(button, Qt::Key_Return);

    EXPECT_EQ(Session().Needle(), "needle");
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(SearchWin()->Results()->model()->rowCount(), 1);
}

// Closing the window stops the search; a later window shows what the session kept.
TEST_F(SearchWindowTest, ClosingTheWindowStopsTheSearch) {
    StartOnLabelX();
    Window().searchAll().OpenAndSearch(QStringLiteral("needle"));
    SearchWin()->close();
    EXPECT_NE(Session().State(), workspace::SearchState::Running);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SearchWin(), nullptr);

    Window().searchAll().Open();
    ASSERT_NE(SearchWin(), nullptr);
    EXPECT_EQ(SearchWin()->Field()->text(), QStringLiteral("needle"));
    EXPECT_EQ(SearchWin()->Results()->model()->rowCount(),
              static_cast<int>(Session().Rows().size()));
}

} // namespace
} // namespace quorvel::app::testing
