#pragma once

#include <thread>

// Qt loads its image format plug-ins the first time it decodes a picture, which the tree's first
// node pictures do while the window's controls are made. This loads them on a thread of its own
// from the start instead, so that the window's thread finds them loaded; Qt's plug-in loader is
// safe to use from any thread and hands each plug-in to the application's thread.
//
// Owned by the main window; destroying it waits for the loading to end.
namespace quorvel::app {

class PluginWarmUp {
public:
    PluginWarmUp();
    ~PluginWarmUp();
    PluginWarmUp(const PluginWarmUp&) = delete;
    PluginWarmUp& operator=(const PluginWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace quorvel::app
