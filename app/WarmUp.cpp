/*
 * Runs one start-up function on its own thread, which Wait or the destructor joins; if the thread
 * cannot be started, thread_ stays empty and nothing runs.
 */
#include "app/WarmUp.h"

#include <QImageReader>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace quorvel::app {

void ReadFontConfiguration() {
    FcInit();
}

void LoadImagePlugins() {
    QImageReader::supportedImageFormats();
}

WarmUp::WarmUp(void (*work)()) {
    try {
        thread_ = std::thread(work);
    } catch (const std::system_error&) {
        // The work happens where it is first needed.
    }
}

WarmUp::~WarmUp() {
    Wait();
}

void WarmUp::Wait() {
    // After a first Wait or a failed start, nothing is joinable, so this returns at once.
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace quorvel::app
