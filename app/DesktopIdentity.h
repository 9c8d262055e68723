#pragma once

#include <QIcon>

// How the desktop tells Quorvel's windows apart: the name its launcher (quorvel.desktop) and its
// windows share, and the icon they show.
namespace quorvel::app {

// The program's icon, built into the program at 48 and 256 pixels; empty in a program built
// without the icon's resource.
QIcon ProgramIcon();

// Once the application object exists, before the first window, which fixes the X11 class: the
// windows' WM_CLASS, the launcher's StartupWMClass and the Wayland application id all name
// "quorvel", so the desktop groups the windows with their launcher whatever the executable's
// file is called. Without a desktop session the toolbar takes its icons from Adwaita where it is
// installed. The icon comes later (ShowProgramIcon): decoding it would hold up the first paint.
void PresentToDesktop();

// The program's icon on each of its windows, those open and those opened later.
void ShowProgramIcon();

} // namespace quorvel::app
