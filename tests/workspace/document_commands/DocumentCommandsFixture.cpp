/*
 * Makes a private trash for delete tests: HOME and the data-home variable point at fresh folders
 * and a work folder becomes the current directory. Each Variable puts back its earlier value, or
 * removes the variable, when destroyed, and the destructor restores the working directory.
 * Document-command tests start with alpha current and label a shown, and read back files, message
 * dialogs and registry keys.
 */
#include "workspace/document_commands/DocumentCommandsFixture.h"

#include "text/Words.h"

#include <cstdlib>
#include <filesystem>

namespace quorvel::workspace::testing {

// A variable that is not set leaves old_ empty, so the destructor unsets it again.
PrivateTrash::Variable::Variable(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
}

PrivateTrash::Variable::~Variable() {
    if (old_) {
        Set(*old_);
    } else {
        Unset();
    }
}

// The final 1 overwrites any value already set.
void PrivateTrash::Variable::Set(const std::string& value) const {
    ::setenv(name_, value.c_str(), 1);
}

void PrivateTrash::Variable::Unset() const {
    ::unsetenv(name_);
}

PrivateTrash::PrivateTrash() {
    std::filesystem::create_directory(home_);
    std::filesystem::create_directory(work_);
    homeVariable_.Set(home_);
    PointDataHomeAt(DataHome::Home);
    // The earlier directory is saved here and restored in the destructor through the error_code
    // overload, which does not throw.
    oldWorkingDirectory_ = std::filesystem::current_path();
    std::filesystem::current_path(work_);
}

PrivateTrash::~PrivateTrash() {
    std::error_code ignored;
    std::filesystem::current_path(oldWorkingDirectory_, ignored);
}

// Home points the trash at home_. Unset removes the variable and expects home_/.local/share.
// Missing names a folder that is never created. BeneathAFile puts the path under a regular file,
// so no folder can be made there.
void PrivateTrash::PointDataHomeAt(DataHome dataHome) {
    switch (dataHome) {
    case DataHome::Home:
        dataHome_ = home_;
        dataHomeVariable_.Set(dataHome_);
        return;
    case DataHome::Unset:
        dataHome_ = home_ + "/.local/share";
        dataHomeVariable_.Unset();
        return;
    case DataHome::Missing:
        dataHome_ = dir_.File("data/home");
        dataHomeVariable_.Set(dataHome_);
        return;
    case DataHome::BeneathAFile:
        WriteBytes(dir_.File("plain"), "a file, not a folder");
        dataHome_ = dir_.File("plain/share");
        dataHomeVariable_.Set(dataHome_);
        return;
    }
}

std::vector<std::string> PrivateTrash::WorkingDirectoryEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

void DocumentCommandsTest::StartInAlpha(Beta beta) {
    if (beta == Beta::Registered) {
        Register({alpha_, beta_});
    } else {
        Register({alpha_});
    }
    workspace_.SetCurrentDocument(alpha_);
    WriteSettingValue(store::kCurrentLabelSetting, "a");
    workspace_.BuildTree();
    // The window's commands wait for the start-up backup through their scope; these run bare.
    workspace_.WaitForStartupBackup();
    // Label a is node 1, and its text "one" is shown in the box.
    ASSERT_EQ(tree_.Selection(), 1);
    ASSERT_EQ(editBox_.ReadText(), "one");
    // Start-up captions are cleared, so tests see only those their command causes.
    captions_.clear();
}

std::map<std::string, Text> DocumentCommandsTest::Files() const {
    std::map<std::string, Text> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        // Folders are recorded as "/", so their contents are not read.
        files[name] = entry.is_directory() ? Text("/") : ReadBytes(entry.path().string());
    }
    return files;
}

std::vector<ShownDialog> DocumentCommandsTest::Messages() const {
    std::vector<ShownDialog> messages;
    for (const ShownDialog& shown : dialogs_.Shown()) {
        if (shown.kind == DialogKind::Message) {
            messages.push_back(shown);
        }
    }
    return messages;
}

Text DocumentCommandsTest::RegistryKey(int key) const {
    return settings_.ReadSetting(text::InterfaceText("文件"), std::to_string(key));
}

} // namespace quorvel::workspace::testing
