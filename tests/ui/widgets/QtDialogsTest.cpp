#include "ui/QtDialogs.h"

#include "support/CaseName.h"
#include "support/CodePageScope.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Handles the modal dialogs as they come up, one handler each, in order. A handler may itself
// open a nested modal dialog (accepting a save dialog that asks about replacing a file).
class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> handlers)
        : handlers_(std::move(handlers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    ~ModalScript() { EXPECT_TRUE(handlers_.empty()) << handlers_.size() << " dialogs not shown"; }

private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        for (const QPointer<QWidget>& seen : handled_) {
            if (seen == modal) {
                // A dialog its handler did not close would block the run: a watchdog, not a
                // measurement.
                if (++ticksSinceHandled_ > 1000) {
                    ADD_FAILURE() << "a " << modal->metaObject()->className() << " stayed open";
                    modal->close();
                }
                return;
            }
        }
        if (handlers_.empty()) {
            return;
        }
        ticksSinceHandled_ = 0;
        handled_.emplace_back(modal);
        // Run outside this timer's slot: Qt does not fire a timer again while its slot runs,
        // and a handler may block in a nested dialog that the next tick has to find.
        QTimer::singleShot(0, modal,
                           [handler = std::move(handlers_.front()), modal] { handler(modal); });
        handlers_.pop_front();
    }

    std::deque<std::function<void(QWidget*)>> handlers_;
    std::vector<QPointer<QWidget>> handled_;
    int ticksSinceHandled_ = 0;
    QTimer timer_;
};

// The dialog as the type a handler expects; anything else fails and is closed, so that the test
// goes on.
template <typename Dialog> Dialog* As(QWidget* widget) {
    auto* dialog = qobject_cast<Dialog*>(widget);
    if (dialog == nullptr) {
        ADD_FAILURE() << "unexpected modal " << widget->metaObject()->className();
        widget->close();
    }
    return dialog;
}

// Types a name into the file dialog's name line, as the user would; selectFile leaves the line
// alone while it has the focus.
void TypeFileName(QFileDialog* dialog, const char* name) {
    auto* line = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(line, nullptr);
    line->setText(QString::fromUtf8(name));
}

struct MessageCase {
    MessageStyle style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton clicked;
    MessageAnswer answer;
};

TEST(QtDialogs, MessageBoxesShowTheIconAndButtonsOfTheirStyle) {
    const std::vector<MessageCase> cases{
        {MessageStyle::Plain, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageStyle::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageStyle::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageStyle::YesNoQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, MessageAnswer::Yes},
        {MessageStyle::YesNoQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, MessageAnswer::No},
    };
    QtDialogs dialogs(nullptr);
    for (const MessageCase& messageCase : cases) {
        SCOPED_TRACE(static_cast<int>(messageCase.style));
        ModalScript script({[&](QWidget* widget) {
            auto* box = As<QMessageBox>(widget);
            if (box == nullptr) {
                return;
            }
            EXPECT_EQ(box->text(), QStringLiteral("文件不存在"));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("信息："));
            EXPECT_EQ(box->icon(), messageCase.icon);
            EXPECT_EQ(box->standardButtons(), messageCase.buttons);
            box->button(messageCase.clicked)->click();
        }});
        EXPECT_EQ(dialogs.ShowMessage("文件不存在", DefaultMessageTitle(), messageCase.style),
                  messageCase.answer);
    }
}

struct TitleCase {
    const char* name;
    const char* title;
    const char* text;
    MessageStyle style;
};

// Short texts, so that the text and buttons alone would leave the box narrower than its title.
const TitleCase kTitleCases[] = {
    {"Information", "信息：", "好", MessageStyle::Information},
    {"Plain", "提示：", "好", MessageStyle::Plain},
    {"Warning", "错误：", "无", MessageStyle::Warning},
    {"Question", "询问：", "是吗", MessageStyle::YesNoQuestion},
    {"QuestionWithCancel", "询问：", "是吗", MessageStyle::YesNoCancelQuestion},
    {"LongTitle", "保存标签时出错了，请检查：", "好", MessageStyle::Information},
};

TEST(QtDialogs, MessageBoxesAreWideEnoughForTheirTitles) {
    // The title in the application's font, and beside it the title bar's icon and buttons.
    constexpr int kTitleBarButtons = 150;
    QtDialogs dialogs(nullptr);
    for (const TitleCase& c : kTitleCases) {
        SCOPED_TRACE(c.name);
        const QString title = QString::fromUtf8(c.title);
        const int needed =
            QFontMetrics(QApplication::font()).horizontalAdvance(title) + kTitleBarButtons;
        ModalScript script({[&](QWidget* widget) {
            auto* box = As<QMessageBox>(widget);
            if (box == nullptr) {
                return;
            }
            EXPECT_EQ(box->windowTitle(), title);
            EXPECT_GE(box->width(), needed);
            box->close();
        }});
        dialogs.ShowMessage(c.text, c.title, c.style);
    }
}

// Enter gives a question's default answer: the safe one where Yes would lose something.
TEST(QtDialogs, EnterGivesTheDefaultAnswer) {
    struct Case {
        MessageStyle style;
        MessageAnswer defaultAnswer;
    };
    const Case cases[] = {
        {MessageStyle::YesNoQuestion, MessageAnswer::Yes},
        {MessageStyle::YesNoQuestion, MessageAnswer::No},
        {MessageStyle::YesNoCancelQuestion, MessageAnswer::Yes},
        {MessageStyle::YesNoCancelQuestion, MessageAnswer::Cancel},
    };
    QtDialogs dialogs(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.defaultAnswer));
        ModalScript script({[](QWidget* widget) {
            if (auto* box = As<QMessageBox>(widget)) {
                QTest::keyClick(box, Qt::Key_Return);
            }
        }});
        EXPECT_EQ(dialogs.ShowMessage("sure?", "t", c.style, c.defaultAnswer), c.defaultAnswer);
    }
}

TEST(QtDialogs, ClosingAQuestionAnswersNo) {
    QtDialogs dialogs(nullptr);
    ModalScript script({[](QWidget* widget) { widget->close(); }});
    EXPECT_EQ(dialogs.ShowMessage("sure?", "t", MessageStyle::YesNoQuestion), MessageAnswer::No);
}

TEST(QtDialogs, TheInputBoxGivesBackTheBytesOfItsLine) {
    QtDialogs dialogs(nullptr);
    // Bytes that are not UTF-8 come back unchanged when the line is left as it was.
    const Text initial = "\xff\xfe old \xe4\xb8";
    {
        ModalScript script({[](QWidget* widget) {
            auto* input = As<QInputDialog>(widget);
            if (input == nullptr) {
                return;
            }
            EXPECT_EQ(input->labelText(), QStringLiteral("新标签名:"));
            EXPECT_EQ(input->windowTitle().toStdString(), "Quorvel");
            EXPECT_EQ(input->textEchoMode(), QLineEdit::Normal);
            input->accept();
        }});
        EXPECT_EQ(dialogs.AskText("新标签名:", initial), std::optional<Text>(initial));
    }
    {
        ModalScript script({[](QWidget* widget) {
            auto* input = As<QInputDialog>(widget);
            if (input == nullptr) {
                return;
            }
            input->setTextValue(QStringLiteral("标签"));
            input->accept();
        }});
        EXPECT_EQ(dialogs.AskText("name", ""), std::optional<Text>("标签"));
    }
    {
        ModalScript script({[](QWidget* widget) { widget->close(); }});
        EXPECT_EQ(dialogs.AskText("name", "kept"), std::nullopt);
    }
}

// A file name crosses the input box as the file system spells it, in either code page: the part
// the user leaves as it was keeps its bytes, those of a name written in GBK (not UTF-8) and a
// character GBK cannot hold among them, and a character typed after it is written in UTF-8.
TEST(QtDialogs, TheFileNameBoxGivesBackTheFileSystemsBytes) {
    const Text gbkName = "\xB1\xCA\xBC\xC7\xD5\x5C";      // a Chinese name in GBK bytes
    const Text utf8Name = "caf\xC3\xA9 \xF0\x9F\x98\x80"; // café 😀
    for (const CodePage codePage : {CodePage::Gbk, CodePage::Utf8}) {
        const quorvel::testing::CodePageScope scope(codePage);
        for (const Text& name : {gbkName, utf8Name}) {
            SCOPED_TRACE(::testing::Message()
                         << "code page " << static_cast<int>(codePage) << ", name " << name);
            QtDialogs dialogs(nullptr);
            ModalScript script({[](QWidget* widget) {
                auto* input = As<QInputDialog>(widget);
                if (input == nullptr) {
                    return;
                }
                input->setTextValue(input->textValue() + QStringLiteral("新"));
                input->accept();
            }});
            EXPECT_EQ(dialogs.AskFileName("输入新文件名：", name),
                      std::optional<std::string>(name + "\xE6\x96\xB0"));
        }
    }
}

// The control that had the focus has it again as soon as the dialog returns, before the window
// system gets round to activating the window: a command that writes the edit box right after its
// dialog counts as an edit of the box.
TEST(QtDialogs, TheFocusIsBackTheMomentADialogCloses) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* focused = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(focused);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
    QtDialogs dialogs(&window);

    {
        ModalScript script({[](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }});
        EXPECT_EQ(dialogs.AskText("name", "x", EntryEcho::Masked), std::optional<Text>("x"));
    }
    EXPECT_TRUE(focused->hasFocus());
    {
        ModalScript script({[](QWidget* widget) { widget->close(); }});
        dialogs.ShowMessage("done", "t", MessageStyle::Plain);
    }
    EXPECT_TRUE(focused->hasFocus());
}

TEST(QtDialogs, APasswordIsTypedIntoAMaskedLine) {
    QtDialogs dialogs(nullptr);
    ModalScript script({[](QWidget* widget) {
        auto* input = As<QInputDialog>(widget);
        if (input == nullptr) {
            return;
        }
        EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
        // The same title as every input box: none of its own.
        EXPECT_EQ(input->windowTitle().toStdString(), "Quorvel");
        auto* line = input->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->echoMode(), QLineEdit::Password);
        QTest::keyClicks(line, QStringLiteral("s3cret"));
        QTest::keyClick(line, Qt::Key_Return);
    }});
    EXPECT_EQ(dialogs.AskText("请输入加密密码：", "", EntryEcho::Masked),
              std::optional<Text>("s3cret"));
}

TEST(QtDialogs, TheSaveDialogAddsTheSuffixAndConfirmsReplacing) {
    testing::TempDir dir;
    testing::WriteBytes(dir.File("old.txt"), "x");
    QtDialogs dialogs(nullptr);
    const auto checkFileDialog = [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("另存为"));
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(dir.path()));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("文本文件(*.txt)")});
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    };
    {
        ModalScript script({[&](QWidget* widget) {
            auto* dialog = As<QFileDialog>(widget);
            if (dialog == nullptr) {
                return;
            }
            checkFileDialog(dialog);
            TypeFileName(dialog, "notes");
            static_cast<QDialog*>(dialog)->accept();
        }});
        EXPECT_EQ(dialogs.AskSaveFile("另存为", dir.path(), ExistingFile::ConfirmReplace),
                  std::optional<std::string>(dir.File("notes.txt")));
    }
    {
        bool asked = false;
        ModalScript script(
            {[&](QWidget* widget) {
                 auto* dialog = As<QFileDialog>(widget);
                 if (dialog == nullptr) {
                     return;
                 }
                 checkFileDialog(dialog);
                 TypeFileName(dialog, "old.txt");
                 static_cast<QDialog*>(dialog)->accept(); // asks, inside, before it closes
             },
             [&](QWidget* widget) {
                 auto* box = As<QMessageBox>(widget);
                 if (box == nullptr) {
                     return;
                 }
                 asked = true;
                 box->button(QMessageBox::Yes)->click();
             }});
        EXPECT_EQ(dialogs.AskSaveFile("另存为", dir.path(), ExistingFile::ConfirmReplace),
                  std::optional<std::string>(dir.File("old.txt")));
        EXPECT_TRUE(asked);
    }
}

enum class Replacing { Asked, NotAsked };

struct ExistingFileCase {
    const char* name;
    ExistingFile existing;
    Replacing replacing;
};

void PrintTo(const ExistingFileCase& c, std::ostream* os) {
    *os << c.name;
}

const ExistingFileCase kExistingFileCases[] = {
    {"ConfirmReplace", ExistingFile::ConfirmReplace, Replacing::Asked},
    {"Accept", ExistingFile::Accept, Replacing::NotAsked},
};

class SaveDialogExistingFileTest : public ::testing::TestWithParam<ExistingFileCase> {};

TEST_P(SaveDialogExistingFileTest, OpensWithTheReplaceQuestionOnlyWhenAskedFor) {
    const ExistingFileCase& c = GetParam();
    testing::TempDir dir;
    QtDialogs dialogs(nullptr);
    bool inspected = false;
    {
        ModalScript script({[&](QWidget* widget) {
            auto* dialog = As<QFileDialog>(widget);
            if (dialog == nullptr) {
                return;
            }
            inspected = true;
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite),
                      c.replacing == Replacing::NotAsked);
            dialog->reject();
        }});
        EXPECT_EQ(dialogs.AskSaveFile("另存标签", dir.path(), c.existing), std::nullopt);
    }
    EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(QtDialogs, SaveDialogExistingFileTest,
                         ::testing::ValuesIn(kExistingFileCases), testing::CaseName());

TEST(QtDialogs, TheSaveDialogTakesAnExistingFileWithoutAskingWhereTold) {
    testing::TempDir dir;
    testing::WriteBytes(dir.File("old.txt"), "x");
    QtDialogs dialogs(nullptr);
    // A question about replacing would block the run: it is answered here and remembered.
    bool asked = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    guard.start(5);
    ModalScript script({[&](QWidget* widget) {
        auto* dialog = As<QFileDialog>(widget);
        if (dialog == nullptr) {
            return;
        }
        TypeFileName(dialog, "old.txt");
        static_cast<QDialog*>(dialog)->accept();
    }});
    EXPECT_EQ(dialogs.AskSaveFile("另存标签", dir.path(), ExistingFile::Accept),
              std::optional<std::string>(dir.File("old.txt")));
    EXPECT_FALSE(asked);
}

TEST(QtDialogs, TheOpenDialogGivesTheChosenFileOrNothing) {
    testing::TempDir dir;
    testing::WriteBytes(dir.File("a.txt"), "x");
    QtDialogs dialogs(nullptr);
    {
        ModalScript script({[&](QWidget* widget) {
            auto* dialog = As<QFileDialog>(widget);
            if (dialog == nullptr) {
                return;
            }
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            TypeFileName(dialog, "a.txt");
            static_cast<QDialog*>(dialog)->accept();
        }});
        EXPECT_EQ(dialogs.AskOpenFile("打开", dir.path()),
                  std::optional<std::string>(dir.File("a.txt")));
    }
    {
        ModalScript script({[](QWidget* widget) { widget->close(); }});
        EXPECT_EQ(dialogs.AskOpenFile("打开", dir.path()), std::nullopt);
    }
}

} // namespace
} // namespace quorvel::ui
