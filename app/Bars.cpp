/*
 * Builds the menu bar and the toolbar from their tables and wires each menu item to
 * CommandRegistry::Run and each button to HandleToolbarButton. BuildMenuBar walks every menu
 * definition recursively through AddEntries and AddItem. It collects each item's action by command
 * id and remembers the menu whose role is the tree pop-up. BuildToolbar makes blank buttons in
 * table order, and ApplyToolbarIcons later matches the toolbar's actions back to the table by that
 * same index. AddSearchField appends a stretching holder with a line edit after the table's
 * buttons.
 */
#include "app/Bars.h"

#include "app/CommandRegistry.h"
#include "app/MenuTable.h"
#include "app/ToolbarTable.h"
#include "ui/ThemedIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace quorvel::app {
namespace {

// Passes the length explicitly, so the string_view need not be null-terminated.
QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QAction* AddItem(QMenu& menu, QWidget& window, const MenuEntry& entry,
                 const CommandRegistry& commands) {
    // An empty shortcut string gives an empty sequence, which skips both shortcut branches below.
    const QKeySequence shortcut(FromUtf8(entry.shortcut), QKeySequence::PortableText);
    QString caption = FromUtf8(entry.caption);
    // A tab in the caption puts the rest in the menu's shortcut column, without binding the key.
    if (entry.binding == ShortcutBinding::ShownOnly && !shortcut.isEmpty()) {
        // NativeText spells the key the way the platform shows it.
        caption += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    }
    QAction* action = menu.addAction(caption);
    action->setCheckable(entry.checkable == Checkable::Yes);
    if (entry.binding == ShortcutBinding::Bound && !shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action); // active while any control of the window has the focus
    }
    const CommandId command = entry.command;
    // The menu is the connection's context, so the connection ends with the menu. The id is copied
    // into the lambda, while the registry is held by reference and must outlive the menu bar.
    QObject::connect(action, &QAction::triggered, &menu,
                     [&commands, command] { commands.Run(command); });
    return action;
}

void AddEntries(QMenu& menu, QWidget& window, std::span<const MenuEntry> entries,
                const CommandRegistry& commands, MenuBarParts& parts) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntryKind::Separator:
            menu.addSeparator();
            break;
        case MenuEntryKind::Submenu: {
            QMenu* submenu = menu.addMenu(FromUtf8(entry.caption));
            // Recurses with the same parts, so items in submenus land in the same map as top-level
            // ones.
            AddEntries(*submenu, window, entry.submenu, commands, parts);
            break;
        }
        case MenuEntryKind::Item:
            // emplace keeps the first action when two items share a command id, so the map points
            // at the first such item in table order; later items are still built and still run
            // their command.
            parts.actions.emplace(entry.command, AddItem(menu, window, entry, commands));
            break;
        }
    }
}

} // namespace

MenuBarParts BuildMenuBar(QMenuBar& bar, QWidget& window, const CommandRegistry& commands) {
    MenuBarParts parts;
    for (const MenuDefinition& definition : MenuBarTable()) {
        QMenu* menu = bar.addMenu(FromUtf8(definition.caption));
        AddEntries(*menu, window, definition.entries, commands, parts);
        // If several definitions had this role, the last one would be kept.
        if (definition.role == MenuRole::TreePopup) {
            parts.treePopup = menu;
        }
    }
    return parts;
}

void BuildToolbar(QToolBar& bar, const CommandRegistry& commands) {
    const std::span<const ToolbarEntry> table = ToolbarTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ToolbarEntry& entry = table[i];
        if (entry.kind == ToolbarEntryKind::Separator) {
            bar.addSeparator();
            continue;
        }
        // No caption yet: a button without a picture would show it as text, and be wider.
        QAction* action = bar.addAction(QString());
        action->setToolTip(FromUtf8(entry.tooltip));
        // Stores the command id as an int so that code holding only the button can find its
        // command. Separators carry no data, so their QVariant is invalid.
        action->setData(static_cast<int>(entry.command));
        const int index = static_cast<int>(i);
        QObject::connect(action, &QAction::triggered, &bar,
                         [&commands, index] { HandleToolbarButton(index, commands); });
    }
}

void ApplyToolbarIcons(QToolBar& bar) {
    const std::span<const ToolbarEntry> table = ToolbarTable();
    const QList<QAction*> buttons = bar.actions();
    // Button i is paired with table entry i. This works because addSeparator also adds an action,
    // so the action list runs in step with the table as long as nothing is inserted before the
    // built buttons. Actions past the table's end, such as the search field's, are not touched.
    for (std::size_t i = 0; i < table.size() && i < static_cast<std::size_t>(buttons.size()); ++i) {
        const ToolbarEntry& entry = table[i];
        if (entry.kind == ToolbarEntryKind::Separator) {
            continue;
        }
        QAction* button = buttons[static_cast<qsizetype>(i)];
        // The picture first: with it, the caption no longer shows on the button.
        button->setIcon(
            ui::ThemedIcon(FromUtf8(entry.themeIcon), *bar.style(), entry.fallbackIcon));
        button->setText(FromUtf8(entry.tooltip));
    }
}

QLineEdit* AddSearchField(QToolBar& bar) {
    // One widget that stretches, so the field keeps to the right edge at any width.
    auto* holder = new QWidget(&bar);
    holder->setObjectName(QStringLiteral("searchFieldHolder"));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(holder);
    // The two-pixel right margin keeps the field off the bar's edge.
    layout->setContentsMargins(0, 0, 2, 0);
    layout->addStretch(1);
    auto* field = new QLineEdit(holder);
    field->setObjectName(QStringLiteral("toolbarSearch"));
    field->setPlaceholderText(QStringLiteral("全部查找"));
    field->setToolTip(QStringLiteral("全部查找 (Ctrl+Shift+F)"));
    field->setClearButtonEnabled(true);
    // The cap keeps the field at most 180 pixels wide, so the stretch, not the field, takes up any
    // extra width.
    field->setMaximumWidth(180);
    layout->addWidget(field);
    // The holder, with its field, becomes a toolbar item after the table's buttons.
    bar.addWidget(holder);
    return field;
}

} // namespace quorvel::app
