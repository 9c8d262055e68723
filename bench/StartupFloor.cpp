// startup_floor: the least a start-up over the same notes can do, as a whole process of its own:
// each file named on the command line read once into memory with the plainest calls, then an
// empty QMainWindow of the window's size shown. It prints the monotonic clock's reading, in
// seconds, once the window's first frame is on screen (FirstFrame.h), and leaves at once; the
// caller, which read the same clock before it started this process, takes the difference.
// Links Qt Widgets alone, so that nothing of the program is part of the floor.
#include "bench/FirstFrame.h"
#include "bench/PlainRead.h"

#include <QApplication>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::size_t total = 0;
    for (int i = 1; i < argc; ++i) {
        total += quorvel::bench::PlainRead(argv[i]).size();
    }
    if (argc > 1 && total == 0) {
        std::fputs("startup_floor: the files could not be read\n", stderr);
        return 1;
    }

    QMainWindow window;
    window.resize(680, 650);
    if (quorvel::bench::ShowUntilFirstFrame(window, 60000) ==
        quorvel::bench::FirstFrame::TimedOut) {
        std::fputs("startup_floor: the window never painted its first frame\n", stderr);
        return 1;
    }
    const auto shown = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%.9f\n", std::chrono::duration<double>(shown).count());
    std::fflush(stdout);
    std::_Exit(0); // the teardown is no part of a start
}
