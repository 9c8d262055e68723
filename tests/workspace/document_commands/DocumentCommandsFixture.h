#pragma once

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "workspace/DocumentCommands.h"
#include "workspace/WorkspaceFixture.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::workspace::testing {

using quorvel::testing::DialogKind;
using quorvel::testing::ReadBytes;
using quorvel::testing::ShownDialog;
using quorvel::testing::WriteBytes;

// Points the desktop trash at a private directory while the object lives, and works in an empty
// folder of its own, where Qt puts what it trashes when it finds no trash. HOME moves there too,
// because the trash of a file outside the home's partition lives on that partition. Everything
// is put back when the object goes.
class PrivateTrash {
public:
    // Where XDG_DATA_HOME points.
    enum class DataHome {
        Home,         // HOME itself, which exists
        Unset,        // unset, and HOME has no .local/share
        Missing,      // a folder that does not exist yet
        BeneathAFile, // below a plain file, so that no trash can be made there
    };

    PrivateTrash();
    PrivateTrash(const PrivateTrash&) = delete;
    PrivateTrash& operator=(const PrivateTrash&) = delete;
    ~PrivateTrash();

    void PointDataHomeAt(DataHome dataHome);

    // The trash folder of the data home; its files and info folders hold what was trashed.
    std::string Folder() const { return dataHome_ + "/Trash"; }
    std::string FileInTrash(std::string_view name) const {
        return Folder() + "/files/" + std::string(name);
    }
    std::string InfoInTrash(std::string_view name) const {
        return Folder() + "/info/" + std::string(name) + ".trashinfo";
    }
    // The names in the working directory.
    std::vector<std::string> WorkingDirectoryEntries() const;

private:
    // An environment variable, put back as it was found when the object goes.
    class Variable {
    public:
        explicit Variable(const char* name);
        Variable(const Variable&) = delete;
        Variable& operator=(const Variable&) = delete;
        ~Variable();

        void Set(const std::string& value) const;
        void Unset() const;

    private:
        const char* name_;
        std::optional<std::string> old_;
    };

    quorvel::testing::TempDir dir_;
    const std::string home_ = dir_.File("home");
    const std::string work_ = dir_.File("work");
    std::string dataHome_ = home_;
    Variable homeVariable_{"HOME"};
    Variable dataHomeVariable_{"XDG_DATA_HOME"};
    std::filesystem::path oldWorkingDirectory_;
};

// The workspace with the document commands and scripted dialogs. alpha.txt holds a and b,
// beta.txt holds x. After StartInAlpha the nodes are 0 alpha, 1 a, 2 b, 3 beta, 4 x (without
// beta: 0 alpha, 1 a, 2 b), a is selected and shown, and no caption is recorded yet.
class DocumentCommandsTest : public WorkspaceTest {
public:
    enum class Beta { Registered, Absent };
    void StartInAlpha(Beta beta = Beta::Registered);

    // The bytes of every entry of the temporary directory by name; a directory reads as "/".
    std::map<std::string, Text> Files() const;
    // The message boxes shown, in order.
    std::vector<ShownDialog> Messages() const;
    // The registry's key as written, "空" included.
    Text RegistryKey(int key) const;

    const Text alphaBytes_ = DocumentBytes({{"a", "one"}, {"b", "two"}});
    const Text betaBytes_ = DocumentBytes({{"x", "ex"}});
    const Text alpha_ = WriteDocument("alpha.txt", {{"a", "one"}, {"b", "two"}});
    const Text beta_ = WriteDocument("beta.txt", {{"x", "ex"}});
    // Where the file dialogs are expected to open while alpha is current.
    const std::string alphaFolder_ = dir_.path() + "/";
    PrivateTrash trash_;
    DocumentCommands commands_{workspace_, dialogs_};
};

} // namespace quorvel::workspace::testing
