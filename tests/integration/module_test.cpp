// The built module as the host sees it: descriptor, server table, activation
// results and service acquisition per host kind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "headless/host.h"
#include "hostapi/custom_draw.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/nodes.h"
#include "hostapi/services.h"
#include "tests/support/guarded_record.h"

namespace kestrano::headless {
namespace {

using testing::GuardedRecord;
using testing::kHostPriv;

TEST(Module, ListsItsServersWithTheirNames) {
    Host host;
    const ModuleLibrary &module = host.loadModule(KESTRANO_MODULE_PATH);
    const ServerEntry *attribute = nullptr;
    // Other servers appear in the table once as a handler and once as an interface, so a search by
    // name alone would keep the last match. It works here because this name has a single entry.
    for (const ServerEntry &server : module.servers())
        if (server.name == "VX_ParticleAttr")
            attribute = &server;
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->className, "LayoutGeneric");
    // The size is asserted first because both entries are indexed below. They differ in their
    // number and share one text.
    ASSERT_EQ(attribute->tags.size(), 2u);
    EXPECT_EQ(attribute->tags[0], std::make_pair(0x10409u, std::string("VX Particle Attribute Info")));
    EXPECT_EQ(attribute->tags[1], std::make_pair(0x409u, std::string("VX Particle Attribute Info")));
}

TEST(Module, ServerTableRowsInOrderWithTagsAndVersions) {
    struct Row {
        const char *className;
        const char *name;
        const char *tag;
        int version;
    };
    const Row rows[] = {
        {"MasterHandler", "RERevezuv", "Kestrano Manager", 4},
        {"MasterInterface", "RERevezuv", "Kestrano Manager", 4},
        {"DisplacementHandler", "VX_ParticleImport", "VX Particle Importer", 5},
        {"DisplacementInterface", "VX_ParticleImport", "VX Particle Importer", 4},
        {"CustomObjHandler", "VX_ParticleDisplay", "VX Particle Display", 5},
        {"CustomObjInterface", "VX_ParticleDisplay", "VX Particle Display", 4},
        {"NodeHandler", "VX_ParticleNode", "VX ParticleInfo", 3},
        {"NodeInterface", "VX_ParticleNode", "VX ParticleInfo", 4},
        {"LayoutGeneric", "VX_ParticleAttr", "VX Particle Attribute Info", 5},
        {"DisplacementHandler", "VX_SDAnim", "VX SD Anim", 5},
        {"DisplacementInterface", "VX_SDAnim", "VX SD Anim", 4},
        {"DisplacementHandler", "VX_MeshImport", "VX Mesh Importer", 5},
        {"DisplacementInterface", "VX_MeshImport", "VX Mesh Importer", 4},
        {"ObjReplacementHandler", "VX_MeshReplacement", "VX Mesh Replacement", 4},
        {"ObjectLoader", "VX_MeshLoader", "VX Mesh Loader", 3},
    };
    Host host;
    const ModuleLibrary &module = host.loadModule(KESTRANO_MODULE_PATH);
    const std::vector<ServerEntry> &servers = module.servers();
    // The loop indexes both lists together, so a difference in length has to stop the test here.
    ASSERT_EQ(servers.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name + std::string(" as ") + row.className);
        EXPECT_EQ(servers[i].className, row.className);
        EXPECT_EQ(servers[i].name, row.name);
        EXPECT_EQ(servers[i].tags,
                  (std::vector<std::pair<unsigned int, std::string>>{{0x10409u, row.tag}, {0x409u, row.tag}}));
        // Zeroed: an interface record without an instance makes no panel, and
        // a handler record without its tables is refused.
        alignas(std::max_align_t) unsigned char local[1024] = {};
        // A version one below or one above is refused even for a zeroed handler record. The answer
        // is the version error and not the one for absent tables, so the version is checked before
        // the record is looked into.
        EXPECT_EQ(host.activate(row.className, row.name, row.version - 1, local), KH_ACTIVATE_BAD_VERSION);
        EXPECT_EQ(host.activate(row.className, row.name, row.version + 1, local), KH_ACTIVATE_BAD_VERSION);
        // "MasterHandler" and "ObjReplacementHandler" end in "Handler", while the interfaces,
        // "LayoutGeneric" and "ObjectLoader" do not. That ending decides which result a zeroed
        // record must give.
        const bool handler = std::string_view(row.className).ends_with("Handler");
        EXPECT_EQ(host.activate(row.className, row.name, row.version, local),
                  handler ? KH_ACTIVATE_BAD_GLOBAL : KH_ACTIVATE_OK);
        if (handler) {
            // The host's own record points at tables it allocated.
            EXPECT_EQ(host.activate(row.className, row.name, row.version), KH_ACTIVATE_OK);
        }
    }
}

TEST(Module, ActivationChecksTheOfferedVersionExactly) {
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    // Both neighbours of version 5 are tried before the right one, so the null panel below shows
    // that a refused activation leaves nothing open.
    EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 4), KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 6), KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(host.openPanel(), nullptr);
    EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_OK);
    EXPECT_NE(host.openPanel("Voluxa Particle Attribute Info"), nullptr);
}

TEST(Module, AMissingServiceGivesBadGlobalAndNothingRuns) {
    Host host;
    // The service is taken away before the module is loaded and first activated, so the very first
    // acquisition fails.
    host.removeService(KH_SERVICE_MESSAGES);
    host.loadModule(KESTRANO_MODULE_PATH);
    EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(host.openPanel(), nullptr);
    // The failed acquisition is tried again once the service is back.
    host.restoreService(KH_SERVICE_MESSAGES);
    // This is the same host with the module still loaded, so a failure remembered from the first
    // attempt would show here.
    EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_OK);
    EXPECT_NE(host.openPanel(), nullptr);
}

TEST(Module, EachSurfaceEnvelopeAndNodeServiceIsNeededAtActivation) {
    const char *services[] = {KH_SERVICE_SURFACES,    KH_SERVICE_TEXTURES,     KH_SERVICE_IMAGES,
                              KH_SERVICE_NODE_EDITOR, KH_SERVICE_NODES,        KH_SERVICE_CHANNELS,
                              KH_SERVICE_NODE_INPUTS, KH_SERVICE_NODE_OUTPUTS, KH_SERVICE_ENVELOPES,
                              KH_SERVICE_VPARMS};
    // Each service is removed from a host of its own, so a success with one set of services cannot
    // hide the lack of another.
    for (const char *removed : services) {
        Host host;
        host.removeService(removed);
        host.loadModule(KESTRANO_MODULE_PATH);
        // A node handler and a displacement handler are both tried: the lack of one service
        // refuses both, whichever of them would use it.
        EXPECT_EQ(host.activate("NodeHandler", "VX_ParticleNode"), KH_ACTIVATE_BAD_GLOBAL) << removed;
        EXPECT_EQ(host.activate("DisplacementHandler", "VX_ParticleImport"), KH_ACTIVATE_BAD_GLOBAL) << removed;
        EXPECT_TRUE(host.messages().entries().empty()) << removed << ": nothing ran";
    }
}

TEST(Module, AcquisitionFollowsTheHostKind) {
    struct Case {
        HostKind kind;
        const char *removed;  // a service this kind must not need
        int expected;
    };
    const Case cases[] = {
        {HostKind::Modeler, KH_SERVICE_ITEMS, KH_ACTIVATE_OK},
        {HostKind::ScreamerNet, KH_SERVICE_FORM_PANELS, KH_ACTIVATE_OK},
        {HostKind::ScreamerNet, KH_SERVICE_COMMANDS, KH_ACTIVATE_BAD_GLOBAL},
        {HostKind::Layout, KH_SERVICE_INTERFACE, KH_ACTIVATE_BAD_GLOBAL},
    };
    // The first two rows remove a service that the host kind does without, so activation succeeds.
    // The last two remove one that it needs, so activation is refused.
    for (const Case &c : cases) {
        // A fresh host loads the module afresh, so each case acquires anew.
        Host host(c.kind);
        // Removal comes before loading, so the module has no chance to look the service up while
        // it is still there.
        host.removeService(c.removed);
        host.loadModule(KESTRANO_MODULE_PATH);
        EXPECT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), c.expected)
            << hostKindName(c.kind) << " without " << c.removed;
    }
}

TEST(Module, AnInterfaceWithoutItsPanelFailsAsAMissingService) {
    struct Case {
        HostKind kind;
        const char *className;
        const char *name;
        int edited;  // what opening the interface gives
    };
    // Without the form panel service (not looked up outside Layout and
    // Modeler) no panel can be made; the handler itself works.
    const Case cases[] = {
        {HostKind::Layout, "DisplacementHandler", "VX_SDAnim", KH_COMMAND_OK},
        {HostKind::ScreamerNet, "DisplacementHandler", "VX_SDAnim", KH_COMMAND_FAILED},
        {HostKind::ScreamerNet, "DisplacementHandler", "VX_ParticleImport", KH_COMMAND_FAILED},
        {HostKind::ScreamerNet, "DisplacementHandler", "VX_MeshImport", KH_COMMAND_FAILED},
        {HostKind::ScreamerNet, "CustomObjHandler", "VX_ParticleDisplay", KH_COMMAND_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::string(hostKindName(c.kind)));
        Host host(c.kind);
        host.loadModule(KESTRANO_MODULE_PATH);
        // ApplyServer works on the selected item, so an object is added and selected before the
        // handler is applied.
        host.scene().select(host.scene().addObject("thing"));
        ASSERT_EQ(host.runCommand("ApplyServer " + std::string(c.className) + " " + c.name), KH_COMMAND_OK);
        // Opening the interface is a second activation, separate from the handler's. The handler
        // can therefore be applied on a render node while this command fails there. The Layout row
        // shows the same command succeeding.
        EXPECT_EQ(host.runCommand("EditServer " + std::string(c.className) + " 1"), c.edited);
        if (c.edited != KH_COMMAND_OK) {
            // The command's result says no more than that it failed; the note on the last log
            // entry carries what the activation returned.
            EXPECT_EQ(host.commandLog().back().note, "activation gave 2");
        }
    }
}

// The host allocates a handler record's tables and keeps its `priv`; the
// module fills the tables through the record's pointers and writes nothing
// past the record or a table, and nothing at all where a table is missing.

enum class Context { Item, None, NotMadeHere };

/// Activates the module's server on a guarded record, then makes an instance
/// (on an object of its own, or with no context) and describes and destroys it
/// through the host's tables. Nodes are made only in a node editor.
template <typename Record>
void expectTheModuleFillsOnlyTheHostsTables(Host &host, const char *className, const char *name, Context context) {
    SCOPED_TRACE(std::string(name) + " as " + className);
    // The record and its tables sit between guard bytes, so a write past the end of one of them
    // shows in guardsIntact().
    GuardedRecord<Record> guarded;
    Record *record = guarded.record();
    ASSERT_EQ(host.activate(className, name, Host::offeredVersion(className), record), KH_ACTIVATE_OK);
    EXPECT_TRUE(guarded.guardsIntact());
    // The record must still point at the host's tables afterwards: the module fills them in place
    // and does not put its own tables there.
    EXPECT_EQ(record->inst, &guarded.inst.table);
    EXPECT_EQ(record->item, &guarded.item.table);
    // Not every handler record has a `rend` member. The requires test drops this branch at compile
    // time for records without one, so a single template serves them all.
    if constexpr (requires { record->rend; }) {
        EXPECT_EQ(record->rend, &guarded.rend.table);
        EXPECT_NE(guarded.rend.table.newTime, nullptr);
    }
    const KhInstanceFuncs &inst = guarded.inst.table;
    // `priv` belongs to the host, so filling the table must leave it as it was. It is handed back
    // to create() below.
    EXPECT_EQ(inst.priv, kHostPriv);
    ASSERT_NE(inst.create, nullptr);
    ASSERT_NE(inst.describe, nullptr);
    ASSERT_NE(inst.destroy, nullptr);
    EXPECT_NE(guarded.item.table.useItems, nullptr);
    EXPECT_NE(guarded.item.table.changeName, nullptr);
    // NotMadeHere skips this part, so for such a server the test covers the filled tables and the
    // refusals but not an instance's life.
    if (context != Context::NotMadeHere) {
        void *on = context == Context::Item ? static_cast<void *>(host.scene().addObject(name)) : nullptr;
        const char *error = nullptr;
        // create() is called through the host's table with the host's own `priv`, as a host would
        // call it. The error text is printed if no instance comes back.
        KhInstance made = inst.create(inst.priv, on, &error);
        ASSERT_NE(made, nullptr) << (error ? error : "");
        // The description is read while the instance is alive; destroy() follows once nothing
        // needs the text.
        const char *line = inst.describe(made);
        ASSERT_NE(line, nullptr);
        EXPECT_NE(std::string(line), "");
        inst.destroy(made);
    }
    // The guards are checked a second time because create, describe and destroy have run since the
    // first check.
    EXPECT_TRUE(guarded.guardsIntact());

    // Without any one of its tables the record is refused and left as it was.
    const auto refused = [&](auto member) {
        // Each call starts from a new record with one table pointer cleared, so the refusal can be
        // put down to that table alone.
        GuardedRecord<Record> missing;
        missing.record()->*member = nullptr;
        // The bytes are copied after the pointer is cleared and before activation, so the
        // comparison below covers just what the module may have changed.
        unsigned char before[sizeof(Record)];
        std::memcpy(before, missing.record(), sizeof before);
        EXPECT_EQ(host.activate(className, name, Host::offeredVersion(className), missing.record()),
                  KH_ACTIVATE_BAD_GLOBAL);
        EXPECT_EQ(std::memcmp(before, missing.record(), sizeof before), 0);
        EXPECT_TRUE(missing.guardsIntact());
        // When `item` or `rend` is the absent one, `inst` is still there to be written. An empty
        // `create` therefore shows that the tables are checked before the first of them is filled.
        EXPECT_EQ(missing.inst.table.create, nullptr);
    };
    refused(&Record::inst);
    refused(&Record::item);
    // `&Record::rend` does not compile for a record without that member, so this call needs the
    // same test as above.
    if constexpr (requires { record->rend; })
        refused(&Record::rend);
}

TEST(Module, HandlerActivationsFillOnlyTheTablesTheHostAllocated) {
    // One host and one loaded module serve all the activations below, so each also runs after the
    // earlier instances were made and destroyed.
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    expectTheModuleFillsOnlyTheHostsTables<KhMasterHandler>(host, KH_CLASS_MASTER_HANDLER, "RERevezuv", Context::None);
    for (const char *name : {"VX_ParticleImport", "VX_SDAnim", "VX_MeshImport"})
        expectTheModuleFillsOnlyTheHostsTables<KhDisplacementHandler>(host, KH_CLASS_DISPLACEMENT_HANDLER, name,
                                                                      Context::Item);
    expectTheModuleFillsOnlyTheHostsTables<KhCustomObjectHandler>(host, KH_CLASS_CUSTOM_OBJECT_HANDLER,
                                                                  "VX_ParticleDisplay", Context::Item);
    expectTheModuleFillsOnlyTheHostsTables<KhObjectReplacementHandler>(host, KH_CLASS_OBJECT_REPLACEMENT,
                                                                       "VX_MeshReplacement", Context::Item);
    expectTheModuleFillsOnlyTheHostsTables<KhNodeHandler>(host, KH_CLASS_NODE_HANDLER, "VX_ParticleNode",
                                                          Context::NotMadeHere);
}

}  // namespace
}  // namespace kestrano::headless
