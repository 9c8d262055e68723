#pragma once

#include "app/CommandId.h"

#include <map>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The menu bar and the toolbar made from their tables (MenuTable.h, ToolbarTable.h). Every item
// and button runs its command through the registry, so an item whose command has no handler yet
// does nothing.
namespace quorvel::app {

class CommandRegistry;

// What BuildMenuBar hands back: pointers into the menu bar, which owns the actions and the
// pop-up; the main window keeps them for the bar's whole life.
struct MenuBarParts {
    std::map<CommandId, QAction*> actions;
    QMenu* treePopup = nullptr; // 标签(&B), also the tree's pop-up
};

// Shortcuts are the window's: they work while any control of the window has the focus.
MenuBarParts BuildMenuBar(QMenuBar& bar, QWidget& window, const CommandRegistry& commands);

// The buttons with their tooltips and commands, but blank: the first paint of the window does
// without looking their pictures up in the icon theme and reading them, so ApplyToolbarIcons
// gives them once it has run. A blank button already has its final size, so nothing moves when
// the pictures arrive.
void BuildToolbar(QToolBar& bar, const CommandRegistry& commands);

// The table's pictures, and the tooltips as the buttons' captions, onto the buttons
// BuildToolbar made. Called once.
void ApplyToolbarIcons(QToolBar& bar);

// The search field at the right end of the toolbar, after the table's last entry; the toolbar owns
// it. Enter in it is the caller's to connect.
QLineEdit* AddSearchField(QToolBar& bar);

} // namespace quorvel::app
