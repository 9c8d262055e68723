#include "workspace/BackgroundBackup.h"

namespace quorvel::workspace {

void BackgroundBackup::Start(const store::Path& document) {
    Wait();
    // The backup's name is worked out here: interface texts are looked up on this thread only.
    store::Path backup = store::BackupPath(document, store::kStartupBackupPrefix);
    thread_ = std::thread(
        [document, backup = std::move(backup)] { store::StartupBackupTo(document, backup); });
}

void BackgroundBackup::Wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace quorvel::workspace
