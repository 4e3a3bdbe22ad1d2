// Master handler instances: scene-wide servers that hear of what happens in
// the scene and open their own classic panels.
#ifndef KESTRANO_HEADLESS_MASTER_HANDLERS_H
#define KESTRANO_HEADLESS_MASTER_HANDLERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "headless/command_runner.h"
#include "headless/message_log.h"
#include "headless/module_servers.h"
#include "hostapi/master.h"

namespace kestrano::headless {

struct MasterServer {
    std::string name;
    std::uint64_t serial = 0;
    KhInstance instance = nullptr;
    /// The record the activation filled; its tables stay with the host's records.
    KhMasterHandler funcs{};
};

/// An event of the scene as this host tells it: the code, the item of an item
/// event, or the class, name and KH_SERVER_ action of a server event. Masters
/// receive it as the host's access record (see raise).
struct MasterEvent {
    int code = 0;
    KhItemId item = KH_NO_ITEM;
    const char *serverClass = nullptr;
    const char *serverName = nullptr;
    int serverAction = 0;
};

/// The scene's master handlers, in the order they were added. Everything
/// passed to the constructor is borrowed and outlives this; `serials` numbers
/// instances over the host's life.
class MasterHandlers {
public:
    MasterHandlers(ModuleServers &servers, CommandRunner &commands, MessageLog &messages, std::uint64_t &serials);
    MasterHandlers(const MasterHandlers &) = delete;
    MasterHandlers &operator=(const MasterHandlers &) = delete;

    /// Activates the server and makes its instance; a KH_COMMAND_ code, the
    /// reason noted on the running command. `made` receives the new entry's serial.
    int add(const std::string &name, std::uint64_t *made = nullptr);
    /// Activates the interface of the `index`-th master (from 1), then calls
    /// the options function it gave, which opens the master's own panel.
    int edit(int index);
    /// Destroys the `index`-th master (from 1).
    int remove(int index);
    void destroyAll();

    /// Tells every master of the event, in order, through the host's access
    /// record: an item event's data is the item, a server event's a
    /// KhPluginChange, the others' none. Masters added or removed by a
    /// handler's own commands are heard or skipped as they come and go.
    void raise(const MasterEvent &event);

    const std::vector<MasterServer> &masters() const { return masters_; }
    MasterServer *find(std::uint64_t serial);
    /// `MasterHandler INDEX NAME: describe line` per master.
    std::string describe() const;

private:
    ModuleServers &servers_;
    CommandRunner &commands_;
    MessageLog &messages_;
    std::uint64_t &serials_;
    std::vector<MasterServer> masters_;
};

}  // namespace kestrano::headless

#endif
