/*
 * Checks the table of handler classes, which gives each class name an offered version, the class
 * of its interface if it has one and, for some classes, a function that makes a callback record.
 * findHandlerClass returns a row, and the answers of ModuleServers::offeredVersion and
 * interfaceClassOf have to agree with that table. The last test makes records through the rows
 * into one CallbackRecords and checks that they stay separate and in place.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "headless/callback_records.h"
#include "headless/handler_classes.h"
#include "headless/module_servers.h"
#include "hostapi/handlers.h"
#include "hostapi/services.h"

using namespace kestrano::headless;

namespace {

// Two of the tests walk this list, so a new class is covered by them only once it is added here.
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
        // Zero is the answer for an unknown class, as checked below, so a known class must offer
        // more than that.
        EXPECT_GT(row->offeredVersion, 0);
        EXPECT_EQ(ModuleServers::offeredVersion(name), row->offeredVersion);
        if (!row->interfaceClass.empty()) {
            const HandlerClass *interface = findHandlerClass(row->interfaceClass);
            ASSERT_NE(interface, nullptr) << row->interfaceClass;
            // An interface edits; nothing edits an interface.
            EXPECT_TRUE(interface->interfaceClass.empty());
        }
    }
    // The lookup minds case: the same name in lower case finds nothing.
    EXPECT_EQ(findHandlerClass("displacementhandler"), nullptr);
    EXPECT_EQ(ModuleServers::offeredVersion("NoSuchClass"), 0);
    EXPECT_EQ(interfaceClassOf("NoSuchClass"), "");
}

// The empty text stands for a class without an interface, and interfaceClassOf gives the same
// answer for a class it does not know.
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
    // The address is made up; it is only compared, never followed here.
    KhGenericAccess generic{reinterpret_cast<void *>(0x1234), nullptr};
    CallbackRecords records;
    // One set for all classes, so a record shared between two different classes is caught too.
    std::set<void *> seen;
    for (const char *name : kClasses) {
        const HandlerClass *row = findHandlerClass(name);
        // Rows without this function have no record to make and are passed over.
        if (!row->newRecord)
            continue;
        SCOPED_TRACE(name);
        void *first = row->newRecord(records, generic);
        void *second = row->newRecord(records, generic);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        EXPECT_TRUE(seen.insert(first).second);
        EXPECT_TRUE(seen.insert(second).second);
    }
    // The generic record starts as the command access; the handlers' records start zeroed.
    auto *access =
        static_cast<KhGenericAccess *>(findHandlerClass(KH_CLASS_LAYOUT_GENERIC)->newRecord(records, generic));
    EXPECT_EQ(access->host, generic.host);
    auto *handler = static_cast<KhDisplacementHandler *>(
        findHandlerClass(KH_CLASS_DISPLACEMENT_HANDLER)->newRecord(records, generic));
    EXPECT_EQ(handler->instance.create, nullptr);
    // A mark that is compared and never called. If the store moved its records as it grew, the
    // pointer held here would no longer reach this one after the hundred that follow.
    handler->instance.create = reinterpret_cast<decltype(handler->instance.create)>(0x1);
    // Records made later leave it where and as it was.
    for (int i = 0; i < 100; ++i)
        findHandlerClass(KH_CLASS_DISPLACEMENT_HANDLER)->newRecord(records, generic);
    EXPECT_EQ(handler->instance.create, reinterpret_cast<decltype(handler->instance.create)>(0x1));
}
