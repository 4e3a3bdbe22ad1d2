/*
 * Checks the table of handler classes and the callback records made from it. A class name leads to
 * a row holding the offered version, the name of the interface class and, for some classes, a
 * function that makes a record. Records are made through a CallbackRecords object, and the tests
 * require that each one has its own address and its own tables, which later records must not move
 * or change. Since the maker returns an untyped pointer, the caller has to cast it to the type
 * that belongs to the class name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "headless/callback_records.h"
#include "headless/handler_classes.h"
#include "headless/module_servers.h"
#include "hostapi/commands.h"
#include "hostapi/custom_draw.h"
#include "hostapi/generic.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/nodes.h"
#include "hostapi/services.h"

using namespace kestrano::headless;

namespace {

// Two tests walk this list, so a class left out of it is not covered by them. Each name needs a
// row in the table: the record test uses the row without checking it for null.
const char *const kClasses[] = {
    KH_CLASS_MASTER_HANDLER,         KH_CLASS_MASTER_INTERFACE,      KH_CLASS_DISPLACEMENT_HANDLER,
    KH_CLASS_DISPLACEMENT_INTERFACE, KH_CLASS_CUSTOM_OBJECT_HANDLER, KH_CLASS_CUSTOM_OBJECT_INTERFACE,
    KH_CLASS_NODE_HANDLER,           KH_CLASS_NODE_INTERFACE,        KH_CLASS_LAYOUT_GENERIC,
    KH_CLASS_OBJECT_REPLACEMENT,     KH_CLASS_OBJECT_LOADER,
};

}  // namespace

TEST(HandlerClasses, EveryClassIsOfferedAVersionAndItsInterfaceIsAClassToo) {
    for (const char *name : kClasses) {
        SCOPED_TRACE(name);
        const HandlerClass *row = findHandlerClass(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, name);
        EXPECT_GT(row->offeredVersion, 0);
        // The version is asked for in two places, the module servers and the table, and they must
        // agree.
        EXPECT_EQ(ModuleServers::offeredVersion(name), row->offeredVersion);
        if (!row->interfaceClass.empty()) {
            const HandlerClass *interface = findHandlerClass(row->interfaceClass);
            ASSERT_NE(interface, nullptr) << row->interfaceClass;
            // An interface edits; nothing edits an interface.
            EXPECT_TRUE(interface->interfaceClass.empty());
        }
    }
    // A name that is not in the table gives a null row, version 0 or an empty interface name,
    // depending on the call. A real class must offer more than 0, so 0 can stand for not offered.
    EXPECT_EQ(findHandlerClass("displacementhandler"), nullptr);
    EXPECT_EQ(ModuleServers::offeredVersion("NoSuchClass"), 0);
    EXPECT_EQ(interfaceClassOf("NoSuchClass"), "");
}

// An empty name covers two cases: a handler that has no interface, and a class that is itself an
// interface.
TEST(HandlerClasses, InterfacesOfTheHandlersThatHaveOne) {
    struct Case {
        const char *handler;
        const char *interface;
    } cases[] = {
        {KH_CLASS_DISPLACEMENT_HANDLER, KH_CLASS_DISPLACEMENT_INTERFACE},
        {KH_CLASS_CUSTOM_OBJECT_HANDLER, KH_CLASS_CUSTOM_OBJECT_INTERFACE},
        {KH_CLASS_NODE_HANDLER, KH_CLASS_NODE_INTERFACE},
        {KH_CLASS_MASTER_HANDLER, KH_CLASS_MASTER_INTERFACE},
        {KH_CLASS_LAYOUT_GENERIC, ""},
        {KH_CLASS_DISPLACEMENT_INTERFACE, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(interfaceClassOf(c.handler), c.interface) << c.handler;
}

TEST(HandlerClasses, EachActivationGetsARecordOfItsOwnThatStaysPut) {
    CallbackRecords records;
    // One set serves all classes, so an address shared between two different classes is caught as
    // well as one repeated within a class.
    std::set<void *> seen;
    for (const char *name : kClasses) {
        const HandlerClass *row = findHandlerClass(name);
        // Not every row has to make records; one without a maker is passed over.
        if (!row->newRecord)
            continue;
        SCOPED_TRACE(name);
        void *first = row->newRecord(records);
        void *second = row->newRecord(records);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        EXPECT_TRUE(seen.insert(first).second);
        EXPECT_TRUE(seen.insert(second).second);
    }
    // Without a host the generic record's functions are there but do nothing.
    auto *generic = static_cast<KhLayoutGeneric *>(findHandlerClass(KH_CLASS_LAYOUT_GENERIC)->newRecord(records));
    // The null data is handed back to the functions below, so they must cope with it. Their
    // answers differ: evaluate reports a failed command, execute an unknown one, and the other
    // three return 0.
    EXPECT_EQ(generic->data, nullptr);
    ASSERT_NE(generic->evaluate, nullptr);
    EXPECT_EQ(generic->evaluate(generic->data, "AddNull Nowhere"), KH_COMMAND_FAILED);
    EXPECT_EQ(generic->saveScene("nowhere.lws"), 0);
    EXPECT_EQ(generic->loadScene("nowhere.lws", "nowhere"), 0);
    EXPECT_EQ(generic->lookup(generic->data, "AddNull"), 0);
    EXPECT_EQ(generic->execute(generic->data, 0, 0, nullptr, nullptr), KH_COMMAND_UNKNOWN);
}

// A handler record points at tables of its own, zeroed, which the module fills
// and this host reads; records made later leave them where and as they were.
template <typename Record>
void expectOwnZeroedTables(const char *className, bool render) {
    SCOPED_TRACE(className);
    CallbackRecords records;
    // The cast is unchecked, so Record must be the type that goes with className; a wrong pair
    // would still compile and read the wrong fields.
    auto *handler = static_cast<Record *>(findHandlerClass(className)->newRecord(records));
    ASSERT_NE(handler->inst, nullptr);
    ASSERT_NE(handler->item, nullptr);
    EXPECT_EQ(handler->inst->create, nullptr);
    EXPECT_EQ(handler->inst->priv, nullptr);
    EXPECT_EQ(handler->item->useItems, nullptr);
    // Not every record type needs a rend member, and this branch is compiled only for those that
    // have one. For them render tells whether the pointer must be set or null; for the others it
    // has no effect.
    if constexpr (requires { handler->rend; }) {
        EXPECT_EQ(handler->rend != nullptr, render);
        if (handler->rend) {
            EXPECT_EQ(handler->rend->init, nullptr);
        }
    }
    KhInstanceFuncs *tables = handler->inst;
    // A marker that is not null and is never called. If a later record reused or cleared this
    // table, the value would no longer be there at the end.
    tables->create = reinterpret_cast<decltype(tables->create)>(0x1);
    // A hundred more records make the storage grow, which would show up any table that moves or is
    // handed out twice.
    for (int i = 0; i < 100; ++i) {
        auto *later = static_cast<Record *>(findHandlerClass(className)->newRecord(records));
        EXPECT_NE(later->inst, tables);
        EXPECT_NE(static_cast<void *>(later->item), static_cast<void *>(handler->item));
    }
    EXPECT_EQ(handler->inst, tables);
    EXPECT_EQ(tables->create, reinterpret_cast<decltype(tables->create)>(0x1));
}

TEST(HandlerClasses, HandlerRecordsPointAtTablesOfTheirOwn) {
    expectOwnZeroedTables<KhDisplacementHandler>(KH_CLASS_DISPLACEMENT_HANDLER, true);
    expectOwnZeroedTables<KhCustomObjectHandler>(KH_CLASS_CUSTOM_OBJECT_HANDLER, true);
    expectOwnZeroedTables<KhNodeHandler>(KH_CLASS_NODE_HANDLER, true);
    expectOwnZeroedTables<KhMasterHandler>(KH_CLASS_MASTER_HANDLER, false);
    expectOwnZeroedTables<KhObjectReplacementHandler>(KH_CLASS_OBJECT_REPLACEMENT, false);
}
