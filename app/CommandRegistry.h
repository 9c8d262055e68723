#pragma once

#include "app/CommandId.h"

#include <functional>
#include <map>
#include <utility>

// The one place where a command id meets its handler. The menu bar and the toolbar both run
// their commands through it, so a command becomes available everywhere by connecting one handler.
namespace quorvel::app {

enum class RunOutcome { Ran, NotConnected };

// Owns the handlers (copies of what Connect was given). Owned by the main window; the menu bar
// and the toolbar only run commands through it.
class CommandRegistry {
public:
    using Handler = std::function<void()>;
    // Runs a command's handler: whatever must hold while any command runs goes around it.
    using Scope = std::function<void(const Handler&)>;
    // Told of every id that gains a handler, so that its menu item and button become usable.
    using ConnectionListener = std::function<void(CommandId)>;

    // Connects the handler to the id, replacing any earlier one.
    void Connect(CommandId id, Handler handler);
    bool IsConnected(CommandId id) const;
    // Runs the id's handler (inside the scope, when one is set); a command nobody has connected
    // yet does nothing.
    RunOutcome Run(CommandId id) const;
    void SetScope(Scope scope) { scope_ = std::move(scope); }
    void SetConnectionListener(ConnectionListener listener) { listener_ = std::move(listener); }

private:
    std::map<CommandId, Handler> handlers_;
    Scope scope_;
    ConnectionListener listener_;
};

} // namespace quorvel::app
