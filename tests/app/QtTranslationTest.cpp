// Qt's own texts after the program's translation set-up, and without the translation file.
#include "app/QtTranslation.h"

#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace quorvel::app {
namespace {

// A throwaway message box holding only this standard button. The text is read from a box made at
// call time, so it follows whatever translators are installed at that moment.
QString ButtonText(QMessageBox::StandardButton button) {
    QMessageBox box;
    box.setStandardButtons(button);
    return box.button(button)->text();
}

// An entry of the edit box's right-click menu, without the shortcut Qt appends after a tab.
QString EditMenuText(const char* objectName) {
    // The edit box and its menu are built afresh on each call, so their entries are translated by
    // the translators installed now.
    QPlainTextEdit edit;
    // The menu from createStandardContextMenu belongs to the caller, and unique_ptr deletes it
    // when the function returns.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const auto* action = menu->findChild<QAction*>(QString::fromLatin1(objectName));
    // A missing entry gives a readable "(no edit-undo)" that fails the comparison, instead of a
    // null dereference. section keeps the text before the first tab, so "&Undo\tCtrl+Z" becomes
    // "&Undo".
    return action == nullptr ? QStringLiteral("(no %1)").arg(QLatin1String(objectName))
                             : action->text().section(QLatin1Char('\t'), 0, 0);
}

QString FileDialogLabel(const char* objectName) {
    QFileDialog dialog;
    // Asking for Qt's own dialog makes it a tree of Qt widgets, so its labels can be found by
    // object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(objectName));
    return label == nullptr ? QStringLiteral("(no %1)").arg(QLatin1String(objectName))
                            : label->text();
}

// One Qt text to check: the name tags a failure, and the two strings are what shown() must return
// in each language.
struct QtTextCase {
    const char* name;
    std::function<QString()> shown; // made afresh, as a widget of Qt's shows it now
    const char* english;
    const char* chinese;
};

// The Chinese column is expected after InstallQtTranslation succeeds, and the English one when no
// translator is installed.
const QtTextCase kQtTexts[] = {
    {"MessageBoxYes", [] { return ButtonText(QMessageBox::Yes); }, "&Yes", "是(&Y)"},
    {"MessageBoxNo", [] { return ButtonText(QMessageBox::No); }, "&No", "否(&N)"},
    {"MessageBoxOk", [] { return ButtonText(QMessageBox::Ok); }, "OK", "确定"},
    {"MessageBoxCancel", [] { return ButtonText(QMessageBox::Cancel); }, "Cancel", "取消"},
    {"EditMenuUndo", [] { return EditMenuText("edit-undo"); }, "&Undo", "撤消(&U)"},
    {"EditMenuSelectAll", [] { return EditMenuText("select-all"); }, "Select All", "全选"},
    {"FileDialogLookIn", [] { return FileDialogLabel("lookInLabel"); }, "Look in:", "查找范围："},
};

class QtTranslationTest : public ::testing::Test {
protected:
    ~QtTranslationTest() override {
        // A translator goes out of the application as it is deleted: the other tests of the run
        // see Qt's English again.
        qDeleteAll(
            QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

    enum class Language { English, Chinese };

    // Each case's shown() is called anew here, after any installation. EXPECT_EQ keeps checking
    // the rest after a mismatch, and each failure carries the case's name.
    static void ExpectTexts(Language language) {
        for (const QtTextCase& c : kQtTexts) {
            const char* wanted = language == Language::Chinese ? c.chinese : c.english;
            EXPECT_EQ(c.shown().toStdString(), wanted) << c.name;
        }
    }
};

TEST_F(QtTranslationTest, QtsOwnTextsAreChineseAfterTheSetUp) {
    // An assertion rather than an expectation, so a machine without the file stops at one message
    // naming the folder instead of seven text mismatches.
    ASSERT_EQ(InstallQtTranslation(*QCoreApplication::instance(), QtTranslationsFolder()),
              QtTranslation::Installed)
        << "qtbase_zh_CN.qm missing from " << QtTranslationsFolder().toStdString()
        << " (scripts/setup installs qt6-translations-l10n)";
    ExpectTexts(Language::Chinese);
}

TEST_F(QtTranslationTest, WithoutTheFileQtsTextsStayEnglish) {
    const quorvel::testing::TempDir emptyFolder;
    // A fresh temporary folder holds no translation file, so the set-up has nothing to load.
    EXPECT_EQ(InstallQtTranslation(*QCoreApplication::instance(),
                                   QString::fromStdString(emptyFolder.path())),
              QtTranslation::Missing);
    // This search is recursive, unlike the destructor's, so it also shows that no translator was
    // attached anywhere below the application.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
    // English is expected because the fixture's destructor removed any translator an earlier test
    // installed.
    ExpectTexts(Language::English);
}

} // namespace
} // namespace quorvel::app
