#pragma once

#include <thread>

// fontconfig reads its whole configuration, dozens of XML files, the first time anything in the
// process asks it for a font: about 5 ms on this program's start-up path, before the first control
// can be made. This does that reading on a thread of its own while the window's thread opens the
// settings and starts reading the documents; Wait, before the first control, lets Qt find it done.
//
// It uses no Qt and only fontconfig's set-up, which is safe from any thread; it starts once the
// application object exists, so that Qt's own set-up of the locale and the environment is over.
// Two set-ups running at once would each read everything, so nothing may ask for a font between
// its start and Wait.
//
// Owned by the main window, which starts it first and waits before its controls; destroying it
// waits too.
namespace quorvel::app {

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is read; at once after the first call.
    void Wait();

private:
    std::thread thread_;
};

// Waits for a warm-up as it is made: a member of the main window placed before its first control.
class FontConfigReady {
public:
    explicit FontConfigReady(FontConfigWarmUp& warmUp) { warmUp.Wait(); }
};

} // namespace quorvel::app
