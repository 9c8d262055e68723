#pragma once

#include <thread>

// Start-up work that can run beside the window's own: each is begun on a thread of its own as the
// main window starts and is finished by the time the window needs its result. Without a thread,
// the work simply happens where it is first needed, as it would anyway.
//
// Owned by the main window; Wait and destruction both wait for the work to end.
namespace quorvel::app {

// fontconfig reads its whole configuration, dozens of XML files, the first time anything in the
// process asks it for a font: 4 to 6 ms, before the first control can be made. Safe from any
// thread and uses no Qt. Begun once the application object exists, as Qt's own start sets the
// locale and the environment that fontconfig reads; two readings at once would each do all the
// work, so nothing may ask for a font until it is waited for.
void ReadFontConfiguration();

// Qt loads its image format plug-ins the first time it decodes a picture, which the tree's first
// node pictures do while the controls are made. Qt's plug-in loader is safe from any thread and
// hands each plug-in to the application's thread.
void LoadImagePlugins();

class WarmUp {
public:
    explicit WarmUp(void (*work)());
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Returns once the work is done; at once after the first call.
    void Wait();

private:
    std::thread thread_;
};

// Waits for a warm-up as it is made: a member placed before the members that need its work.
class WarmUpDone {
public:
    explicit WarmUpDone(WarmUp& warmUp) { warmUp.Wait(); }
};

} // namespace quorvel::app
