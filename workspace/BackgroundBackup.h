#pragma once

#include "store/Backup.h"

#include <thread>

// The start-up backup of the current document, copied and flushed to disk on a thread of its
// own, so that the window is shown meanwhile instead of after a whole-file copy. Anything that may
// write the document, or read the backup, waits for it first (Wait); a failed copy is reported
// to no one, as the start-up backup never says anything.
//
// Owns the copying thread, joined by Wait, by the next Start and at destruction. The thread
// touches nothing but the two paths it was given and the files they name.
namespace quorvel::workspace {

class BackgroundBackup {
public:
    BackgroundBackup() = default;
    BackgroundBackup(const BackgroundBackup&) = delete;
    BackgroundBackup& operator=(const BackgroundBackup&) = delete;
    ~BackgroundBackup() { Wait(); }

    // Starts the start-up backup of the document; a backup still running is finished first.
    void Start(const store::Path& document);
    // Returns once no copy is running: at once when none was started or it has ended.
    void Wait();

private:
    std::thread thread_;
};

} // namespace quorvel::workspace
