#include "app/PluginWarmUp.h"

#include <QImageReader>
#include <system_error>

namespace quorvel::app {

PluginWarmUp::PluginWarmUp() {
    try {
        thread_ = std::thread([] { QImageReader::supportedImageFormats(); });
    } catch (const std::system_error&) {
        // The first picture loads them, as it would anyway.
    }
}

PluginWarmUp::~PluginWarmUp() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace quorvel::app
