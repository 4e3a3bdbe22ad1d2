// The callbacks every handler gets from its class's template: each one reaches
// the server's hook, and a hook that throws gives the host the callback's
// failure value, is recorded under the callback's name and, when memory ran
// out, shows the right text.

#include "host/server_activation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/item_ids.h"
#include "recording_host.h"
#include "tests/support/guarded_record.h"
#include "tests/support/line_states.h"

namespace kestrano::host {
namespace {

using testing::GuardedRecord;
using testing::kHostPriv;
using testing::RecordingHost;

// What the next hook call should do. The hooks are static functions reached through the host's
// tables, with no argument to carry such a wish, so they read it from the variable below.
enum class Fault { None, Thrown, OutOfMemory };
Fault injected = Fault::None;

// Called first in the probe's hooks, before they change anything. A failing hook thus leaves the
// probe as it was, and the rows below can tell from its fields that nothing was done.
void mayFail() {
    if (injected == Fault::Thrown)
        throw std::runtime_error("the probe failed");
    if (injected == Fault::OutOfMemory)
        throw std::bad_alloc();
}

KhItemId item(std::uintptr_t number) { return itemFromNumber(number); }

// The one item the probe server refuses. Other tests must use other numbers, or their create calls
// would give no instance.
const KhItemId kRefusedItem = item(99);

// The instance the hooks work on. The starting values double as the sign that a hook did not do
// its work: a frame of -1, no loads and no item copied from.
struct Probe {
    KhItemId item = KH_NO_ITEM;
    KhItemId copiedFrom = KH_NO_ITEM;
    int loads = 0;
    int frame = -1;
};

// A server as the handler templates expect it: constants and static hooks, found by name at
// compile time. It has the optional hooks as well as the required ones, while BareServer below
// keeps to the latter.
struct ProbeServer {
    using Instance = Probe;
    static constexpr const char *kName = "VX_Probe";
    static constexpr const char *kUserName = "VX Probe Server";
    static constexpr const char *kDescription = "VX Probe";
    static constexpr const char *kOutOfMemory = "No memory for a probe.";
    static constexpr unsigned int kFlags = 0x5u;

    // A text refuses the item and is what the host gets as its error; null lets create go on.
    static const char *refusal(KhItemId item) { return item == kRefusedItem ? "Not on this item." : nullptr; }
    static std::unique_ptr<Probe> create(KhItemId item) {
        mayFail();
        auto probe = std::make_unique<Probe>();
        probe->item = item;
        return probe;
    }
    // The overload for nodes, whose context is a node and not an item. The probe's item therefore
    // stays KH_NO_ITEM.
    static std::unique_ptr<Probe> create(KhNode *) {
        mayFail();
        return std::make_unique<Probe>();
    }
    static void copy(Probe &to, const Probe &from) {
        mayFail();
        to.copiedFrom = from.item;
    }
    static void load(Probe &probe, const KhLoadState &) {
        mayFail();
        ++probe.loads;
    }
    // The 8 is the length of the text without its terminator. A failure comes before the write, so
    // nothing half-saved is left behind.
    static void save(const Probe &, const KhSaveState &state) {
        mayFail();
        state.write(state.data, "VX_Probe", 8);
    }
    static const char *describe(Probe &) {
        mayFail();
        return "described";
    }
    static int renderInit(Probe &, int) {
        mayFail();
        return 0;
    }
    // Stores the frame so that a row can see the host's value arrive; the time is not looked at.
    static void newTime(Probe &probe, int frame, double) {
        mayFail();
        probe.frame = frame;
    }
    static void displace(Probe &, KhDisplacementAccess &access) {
        mayFail();
        access.source[0] = 42.0;
    }
    // The value is written as an int, so a caller must pass the address of an int, as the row for
    // nodes does.
    static bool evaluate(const Probe &, const KhNodalAccess &, KhNodeOutput *, void *value) {
        mayFail();
        *static_cast<int *>(value) = 42;
        return true;
    }
};

/// Only what every handler must have.
struct BareServer {
    using Instance = Probe;
    // With no user name, flags, copy, describe or render hooks, this server makes the templates
    // fall back on their own answers, which a later test reads one by one.
    static constexpr const char *kName = "VX_Bare";
    static constexpr const char *kDescription = "VX Bare";
    static constexpr const char *kOutOfMemory = "No memory.";
    static std::unique_ptr<Probe> create(KhItemId item) {
        auto probe = std::make_unique<Probe>();
        probe->item = item;
        return probe;
    }
    static void load(Probe &, const KhLoadState &) {}
    static void save(const Probe &, const KhSaveState &) {}
};

/// The tables a host allocates for one activation.
struct Tables {
    // The empty braces set the function pointers to null, so a test can tell a table that was
    // filled from one that was left alone.
    KhInstanceFuncs inst{};
    KhItemFuncs item{};
    KhRenderFuncs rend{};
};

// The two records point at tables inside the same object. A copy would still point at the tables
// of the original, so a Records has to be used where it was made.
struct Records {
    Tables displacementTables, nodeTables;
    KhDisplacementHandler displacement{&displacementTables.inst, &displacementTables.item, &displacementTables.rend,
                                       nullptr, nullptr};
    KhNodeHandler node{&nodeTables.inst, &nodeTables.item, &nodeTables.rend, nullptr, nullptr, nullptr, nullptr};
    Records() {
        // Fills the tables through the pointers set just above, so those must be in place before
        // this runs.
        fillRecord<ProbeServer>(&displacement);
        fillRecord<ProbeServer>(&node);
    }
};

/// One callback called on a fresh probe: what it gave the host, as text.
struct Row {
    // Also the name under which a fault of this callback must be recorded. Two rows can share it,
    // as create and evaluate do for the two handler classes.
    const char *callback;
    std::function<std::string(Records &, KhInstance)> call;
    std::string normal;
    std::string failed;
};

// Turns what create gave into text. A made instance is destroyed here through the same table that
// made it, so a row need not keep it.
std::string created(KhInstance made, const char *error, const KhInstanceFuncs &funcs) {
    if (made == nullptr)
        return std::string("none: ") + (error ? error : "(no text)");
    funcs.destroy(made);
    return "made";
}

// The failed texts show what the host learns of a fault. Create gives the server's memory text,
// whether memory ran out or something else was thrown, and renderInit gives its own failure text.
// Describe falls back on the description. Copy, load, save and newTime report no error, so there
// the fault shows only in the unchanged probe and in the record of faults.
const Row kRows[] = {
    {"create",
     [](Records &r, KhInstance) {
         // Starts as null so that a failure without any text would read "(no text)".
         const char *error = nullptr;
         KhInstance made = r.displacement.inst->create(nullptr, item(7), &error);
         return created(made, error, *r.displacement.inst);
     },
     "made", "none: No memory for a probe."},
    {"create",
     [](Records &r, KhInstance) {
         // A null node is enough here, because the probe's hook for nodes does not look at it.
         const char *error = nullptr;
         KhInstance made = r.node.inst->create(nullptr, nullptr, &error);
         return created(made, error, *r.node.inst);
     },
     "made", "none: No memory for a probe."},
    {"copy",
     [](Records &r, KhInstance probe) {
         // An instance is handed over as a plain pointer, so the address of a local probe can
         // serve as the source. When the hook fails, copiedFrom stays KH_NO_ITEM, which reads as
         // 0.
         Probe from;
         from.item = item(3);
         const char *error = r.displacement.inst->copy(probe, &from);
         return std::string(error ? error : "no error") + ", copied from " +
                std::to_string(itemNumber(static_cast<Probe *>(probe)->copiedFrom));
     },
     "no error, copied from 3", "no error, copied from 0"},
    {"load",
     [](Records &r, KhInstance probe) {
         // The load hook reads nothing from these lines; the row counts the calls alone.
         testing::LineLoadState in({"VX_Probe", "End"});
         const char *error = r.displacement.inst->load(probe, &in.state);
         return std::string(error ? error : "no error") + ", " + std::to_string(static_cast<Probe *>(probe)->loads);
     },
     "no error, 1", "no error, 0"},
    {"save",
     [](Records &r, KhInstance probe) {
         // The number of lines written tells a save that ran from one that failed, since both
         // report no error.
         testing::LineSaveState out;
         const char *error = r.displacement.inst->save(probe, &out.state);
         return std::string(error ? error : "no error") + ", " + std::to_string(out.lines.size()) + " lines";
     },
     "no error, 1 lines", "no error, 0 lines"},
    {"describe", [](Records &r, KhInstance probe) { return std::string(r.displacement.inst->describe(probe)); },
     "described", "VX Probe"},
    {"renderInit",
     [](Records &r, KhInstance probe) {
         const char *error = r.displacement.rend->init(probe, KH_RENDER_FINAL);
         return std::string(error ? error : "ready");
     },
     "ready", kRenderInitFailed},
    {"newTime",
     [](Records &r, KhInstance probe) {
         const char *error = r.displacement.rend->newTime(probe, 12, 0.5);
         return std::string(error ? error : "no error") + ", frame " +
                std::to_string(static_cast<Probe *>(probe)->frame);
     },
     "no error, frame 12", "no error, frame -1"},
    {"evaluate",
     [](Records &r, KhInstance probe) {
         // The access starts out zeroed, so 42 can come only from the hook and 0 means that it did
         // not get as far as writing.
         KhDisplacementAccess access{};
         r.displacement.evaluate(probe, &access);
         return std::to_string(access.source[0]);
     },
     std::to_string(42.0), std::to_string(0.0)},
    {"evaluate",
     [](Records &r, KhInstance probe) {
         // The output is null because the hook leaves it alone. The value starts at 0, which is
         // what a failed evaluation must leave there.
         KhNodalAccess access{};
         int value = 0;
         r.node.evaluate(probe, &access, nullptr, &value);
         return std::to_string(value);
     },
     "42", "0"},
};

// Runs the whole table three times: without a fault, with a thrown error and with memory running
// out. Each call starts from a new probe, no shown errors and no recorded faults, so that what is
// found afterwards belongs to that call.
TEST(HandlerCallbacks, EachCallbackReachesItsHookAndAFaultGivesTheFailureValue) {
    ASSERT_TRUE(RecordingHost::start());
    Records records;
    struct FaultCase {
        Fault fault;
        const char *what;
    };
    const FaultCase faults[] = {{Fault::None, "none"}, {Fault::Thrown, "thrown"}, {Fault::OutOfMemory, "memory"}};
    for (const FaultCase &f : faults) {
        for (const Row &row : kRows) {
            SCOPED_TRACE(std::string(row.callback) + " with fault " + f.what);
            // This probe lives on the stack and must not reach destroy; the rows for create
            // destroy the instance they make themselves.
            Probe probe;
            RecordingHost::errors.clear();
            forgetCallbackFaults();
            // Set just before the call and cleared right after it. The assertions below can leave
            // the test early, and a fault still set would then break later tests.
            injected = f.fault;
            const std::string result = row.call(records, &probe);
            injected = Fault::None;
            EXPECT_EQ(result, f.fault == Fault::None ? row.normal : row.failed);
            if (f.fault == Fault::None) {
                EXPECT_EQ(callbackFaultCount(), 0u);
                EXPECT_TRUE(RecordingHost::errors.empty());
                continue;
            }
            const std::optional<CallbackFault> recorded = lastCallbackFault();
            ASSERT_TRUE(recorded.has_value());
            EXPECT_EQ(callbackFaultCount(), 1u);
            EXPECT_STREQ(recorded->site.server, "VX_Probe");
            EXPECT_STREQ(recorded->site.callback, row.callback);
            EXPECT_EQ(recorded->outOfMemory, f.fault == Fault::OutOfMemory);
            if (f.fault == Fault::Thrown) {
                // Checked for the thrown error alone, as the text of std::bad_alloc is left to the
                // standard library.
                EXPECT_STREQ(recorded->what, "the probe failed");
            }
            // The host shows create's error text itself; other callbacks show the module's.
            const bool shown = f.fault == Fault::OutOfMemory && std::string(row.callback) != "create";
            // An error that was merely thrown is recorded but not shown to the artist; running out
            // of memory is both, except in create.
            ASSERT_EQ(RecordingHost::errors.size(), shown ? 1u : 0u);
            if (shown) {
                // This is the constant of the surrounding namespace, not the server's own text "No
                // memory for a probe.", which goes out through create.
                EXPECT_EQ(RecordingHost::errors[0].first, kOutOfMemory);
            }
        }
    }
}

// A refusal is an ordinary answer and not a fault: the host gets no instance and the server's
// text, and nothing is recorded.
TEST(HandlerCallbacks, RefusalGivesItsTextAndNoInstance) {
    ASSERT_TRUE(RecordingHost::start());
    Records records;
    forgetCallbackFaults();
    const char *error = nullptr;
    EXPECT_EQ(records.displacement.inst->create(nullptr, kRefusedItem, &error), nullptr);
    EXPECT_STREQ(error, "Not on this item.");
    EXPECT_EQ(callbackFaultCount(), 0u);
    // A host that passes no error slot still gets no instance, and nothing breaks.
    EXPECT_EQ(records.displacement.inst->create(nullptr, kRefusedItem, nullptr), nullptr);
}

// First the two probe records, then a server without optional hooks. For the latter the callbacks
// must still be there to call and must give harmless answers: no error, no flags and no items
// used.
TEST(HandlerCallbacks, ClassRecordsAndWhatAServerWithoutHooksAnswers) {
    ASSERT_TRUE(RecordingHost::start());
    Records probe;
    // Nodes are made on the node the host passes as create's context.
    ASSERT_NE(probe.node.inst->create, nullptr);
    EXPECT_NE(probe.node.customPreview, nullptr);
    Probe instance;
    EXPECT_EQ(probe.displacement.flags(&instance), 0x5u);
    // A null access never reaches the hook.
    probe.node.evaluate(&instance, nullptr, nullptr, nullptr);
    EXPECT_EQ(probe.node.glTextureEvaluate, nullptr) << "no viewport texture of its own";
    // The displacement hook takes its access by reference and writes to it, so the callback has to
    // stop at the null before calling it.
    probe.displacement.evaluate(&instance, nullptr);

    Tables tables;
    KhDisplacementHandler bare{&tables.inst, &tables.item, &tables.rend, nullptr, nullptr};
    fillRecord<BareServer>(&bare);
    const char *error = nullptr;
    KhInstance made = bare.inst->create(nullptr, item(4), &error);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Probe *>(made)->item, item(4));
    // Without a describe hook the host is given the server's description.
    EXPECT_STREQ(bare.inst->describe(made), "VX Bare");
    // No error is reported although the server cannot copy. The source is a local probe, which the
    // callback leaves untouched.
    EXPECT_EQ(bare.inst->copy(made, &instance), nullptr);
    EXPECT_EQ(bare.flags(made), 0u);
    EXPECT_EQ(bare.rend->init(made, KH_RENDER_INTERACTIVE), nullptr);
    EXPECT_EQ(bare.rend->newTime(made, 1, 0.0), nullptr);
    // The list of used items ends with KH_NO_ITEM, so finding it in first place means an empty
    // list. The host gets a list to walk and not a null pointer.
    const KhItemId *used = bare.item->useItems(made);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used[0], KH_NO_ITEM);
    // The renamed item is the one the instance was made on, and a server without a hook for it
    // must simply let the call pass.
    KhNameChange renamed{"Old", "New", item(4)};
    bare.item->changeName(made, &renamed);
    // This instance came from create and so goes back through destroy, unlike the local probe
    // above.
    bare.inst->destroy(made);
}

TEST(ServerActivation, ChecksTheClassVersionThenFillsTheRecord) {
    ASSERT_TRUE(RecordingHost::start());
    using Activation = ServerActivation<DisplacementHandlerClass, ProbeServer>;
    Tables tables;
    KhDisplacementHandler record{&tables.inst, &tables.item, &tables.rend, nullptr, nullptr};
    // The class is at version 5 here, so 4 is refused, and neither the record nor its tables may
    // have been touched by then.
    EXPECT_EQ(Activation::activate(4, nullptr, &record, nullptr), KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(record.flags, nullptr);
    EXPECT_EQ(tables.inst.create, nullptr);
    EXPECT_EQ(Activation::activate(5, nullptr, &record, nullptr), KH_ACTIVATE_OK);
    ASSERT_NE(record.flags, nullptr);
    Probe instance;
    EXPECT_EQ(record.flags(&instance), 0x5u);
    // Filled through the host's pointers, which stay as the host set them.
    EXPECT_EQ(record.inst, &tables.inst);
    EXPECT_EQ(record.item, &tables.item);
    EXPECT_EQ(record.rend, &tables.rend);
    EXPECT_NE(tables.inst.create, nullptr);
    // No record to fill is the host's fault, whatever the version.
    EXPECT_EQ(Activation::activate(5, nullptr, nullptr, nullptr), KH_ACTIVATE_BAD_GLOBAL);
    // With both the version and the record wrong, the answer is about the version, so the version
    // is checked first.
    EXPECT_EQ(Activation::activate(4, nullptr, nullptr, nullptr), KH_ACTIVATE_BAD_VERSION);

    // Being constexpr, the row has to be computable at compile time, which lets such rows stand in
    // a constant table of servers.
    constexpr KhServerRecord row = serverRow<DisplacementHandlerClass, ProbeServer>();
    EXPECT_STREQ(row.className, "DisplacementHandler");
    EXPECT_STREQ(row.name, "VX_Probe");
    EXPECT_EQ(row.activate, &Activation::activate);
    ASSERT_NE(row.tags, nullptr);
    EXPECT_EQ(row.tags[0].code, KH_TAG_USER_NAME);
    EXPECT_STREQ(row.tags[0].text, "VX Probe Server");
    EXPECT_EQ(row.tags[1].code, KH_TAG_NAME_LOCALE);
    EXPECT_STREQ(row.tags[1].text, "VX Probe Server");
    // A null text ends the list of tags; the same user name fills both entries before it.
    EXPECT_EQ(row.tags[2].text, nullptr);
}

// Interfaces: a panel made for the instance, or a failed activation.
enum class Making { Made, Refused, Thrown, OutOfMemory };
// Steers how ProbePanel::create ends. Tests put it back to Made after use, since it is shared by
// all of them.
Making making = Making::Made;

struct FacedProbe;

// Counts the panels constructed, including those a test builds directly without going through
// create.
int panelsMade = 0;

struct ProbePanel {
    // Each new panel takes the next number, so a later panel has a higher one than any before it.
    int serial = ++panelsMade;
    // Can end in each of the ways an activation has to deal with: a panel, null for a refusal, or
    // one of two exceptions.
    static std::unique_ptr<ProbePanel> create(FacedProbe &) {
        if (making == Making::Thrown)
            throw std::runtime_error("no panel today");
        if (making == Making::OutOfMemory)
            throw std::bad_alloc();
        return making == Making::Made ? std::make_unique<ProbePanel>() : nullptr;
    }
    // The panel's own address serves as the handle. The tests compare it and do not use it as a
    // real panel of the host.
    KhPanel *handle() { return reinterpret_cast<KhPanel *>(this); }
};

// The instance owns its panel, so setting another one destroys the panel of the earlier opening,
// and setting null leaves none.
struct FacedProbe {
    std::unique_ptr<ProbePanel> panel;
    void setPanel(std::unique_ptr<ProbePanel> p) { panel = std::move(p); }
};

// Naming a Panel type is what makes an interface of this server build a panel when it is
// activated. FullServer has none and opens through a function instead.
struct FacedServer {
    using Instance = FacedProbe;
    using Panel = ProbePanel;
    static constexpr const char *kName = "VX_Faced";
};

// Goes through the interface classes with each way of making a panel. A failure must leave neither
// the host's record nor the instance with a panel, and the next opening must work again.
TEST(ServerActivation, AnInterfaceWhosePanelCannotBeMadeFailsAsAMissingService) {
    ASSERT_TRUE(RecordingHost::start());
    struct Class {
        const char *name;
        // Each pair of class and server has its own activate function, all of one signature, so
        // plain function pointers let a single loop cover them.
        int (*activate)(int, KhGlobalFunc, void *, void *) noexcept;
        int version;
    };
    const Class classes[] = {
        {"DisplacementInterface", &ServerActivation<DisplacementInterfaceClass, FacedServer>::activate,
         DisplacementInterfaceClass::kVersion},
        {"CustomObjInterface", &ServerActivation<CustomObjectInterfaceClass, FacedServer>::activate,
         CustomObjectInterfaceClass::kVersion},
        {"NodeInterface", &ServerActivation<NodeInterfaceClass, FacedServer>::activate, NodeInterfaceClass::kVersion},
    };
    struct Case {
        Making making;
        int result;
        bool recorded;  // a fault under the server's activation
    };
    const Case cases[] = {
        {Making::Made, KH_ACTIVATE_OK, false},
        {Making::Refused, KH_ACTIVATE_BAD_GLOBAL, false},
        {Making::Thrown, KH_ACTIVATE_BAD_GLOBAL, true},
        {Making::OutOfMemory, KH_ACTIVATE_BAD_GLOBAL, true},
    };
    for (const Class &c : classes) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(c.name) + ", case " + std::to_string(static_cast<int>(k.making)));
            forgetCallbackFaults();
            FacedProbe instance;
            instance.setPanel(std::make_unique<ProbePanel>());  // from an earlier opening
            const int earlier = instance.panel->serial;
            // Puts a handle in the record before the activation, so the checks for null below
            // prove that it was cleared and had not been null from the start.
            ProbePanel stale;
            KhInterface ui{&instance, stale.handle(), nullptr, nullptr};
            making = k.making;
            EXPECT_EQ(c.activate(c.version, nullptr, &ui, nullptr), k.result);
            // Back to Made at once: the second opening in this pass relies on it, and so would any
            // test after an early exit.
            making = Making::Made;
            EXPECT_EQ(callbackFaultCount(), k.recorded ? 1u : 0u);
            if (k.recorded) {
                ASSERT_TRUE(lastCallbackFault().has_value());
                EXPECT_STREQ(lastCallbackFault()->site.server, "VX_Faced");
                EXPECT_STREQ(lastCallbackFault()->site.callback, "activate");
            }
            if (k.result == KH_ACTIVATE_OK) {
                ASSERT_NE(instance.panel, nullptr);
                // The serial is compared and not the address, because a new panel may be allocated
                // where the old one was.
                EXPECT_GT(instance.panel->serial, earlier) << "a new panel on every opening";
                EXPECT_EQ(ui.panel, instance.panel->handle());
                continue;
            }
            EXPECT_EQ(ui.panel, nullptr) << "nothing for the host to open";
            EXPECT_EQ(instance.panel, nullptr) << "no panel kept";
            // The next opening tries again.
            EXPECT_EQ(c.activate(c.version, nullptr, &ui, nullptr), KH_ACTIVATE_OK);
            ASSERT_NE(instance.panel, nullptr);
            EXPECT_EQ(ui.panel, instance.panel->handle());
        }
        // A record without an instance asks for no panel; no record at all is the host's fault.
        making = Making::Refused;
        // Making is set to refuse at this point, so KH_ACTIVATE_OK can come out only if no panel
        // was asked for.
        KhInterface empty{};
        EXPECT_EQ(c.activate(c.version, nullptr, &empty, nullptr), KH_ACTIVATE_OK) << c.name;
        EXPECT_EQ(empty.panel, nullptr);
        EXPECT_EQ(c.activate(c.version, nullptr, nullptr, nullptr), KH_ACTIVATE_BAD_GLOBAL) << c.name;
        making = Making::Made;
    }
}

// Every handler class through the tables a host allocates: the record sits at
// the front of a larger buffer whose remaining bytes must stay as they were,
// and the host's pointers and `priv` must stay as the host set them.

MasterEvent lastEvent;
// Counts calls of the openInterface hook, so a test can tell an activation from the opening
// itself.
int interfacesOpened = 0;
// Keeps the address alone, to compare with the record the test passed; the record is not read
// through it.
const KhLayoutGeneric *ranWith = nullptr;

/// A server with a hook for every class.
struct FullServer : ProbeServer {
    // The kind of master the server is; activation copies it into the type field of the host's
    // record.
    static constexpr int kType = KH_MASTER_LAYOUT;
    static void draw(const Probe &, const KhCustomObjectAccess &) {}
    static void replace(Probe &, KhObjectReplacementAccess &access) { access.force = 1; }
    // Copies the event, but its texts are pointers that still belong to the sender. That holds
    // here because the test passes string literals.
    static void event(Probe &, const MasterEvent &event) { lastEvent = event; }
    static void openInterface(Probe &) { ++interfacesOpened; }
    static void run(const KhLayoutGeneric &generic) { ranWith = &generic; }
};

/// Activates FullServer as a `Class` server on a guarded record and runs the
/// instance table's callbacks through the host's pointers.
template <typename Class>
void expectEveryInstanceCallbackThroughTheHostsTables(void *context) {
    using Record = typename Class::Record;
    SCOPED_TRACE(Class::kName);
    // Provides the record, its tables and the guard bytes around them, already linked up the way a
    // host would do it.
    GuardedRecord<Record> guarded;
    Record *record = guarded.record();
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    ASSERT_EQ((ServerActivation<Class, FullServer>::activate(Class::kVersion, nullptr, record, nullptr)),
              KH_ACTIVATE_OK);
    EXPECT_TRUE(guarded.guardsIntact()) << "nothing written past a record or a table";
    ASSERT_EQ(record->inst, &guarded.inst.table);
    ASSERT_EQ(record->item, &guarded.item.table);
    // Compiled just for records that have a render table; without this the template would not
    // build for the classes that lack one.
    if constexpr (requires { record->rend; }) {
        ASSERT_EQ(record->rend, &guarded.rend.table);
        EXPECT_NE(guarded.rend.table.init, nullptr);
        EXPECT_NE(guarded.rend.table.cleanup, nullptr);
        EXPECT_NE(guarded.rend.table.newTime, nullptr);
    }
    const KhInstanceFuncs &inst = guarded.inst.table;
    // The host keeps its own data in priv, so filling the table must go round that field.
    EXPECT_EQ(inst.priv, kHostPriv) << "priv is the host's";
    EXPECT_NE(guarded.item.table.useItems, nullptr);
    EXPECT_NE(guarded.item.table.changeId, nullptr);
    EXPECT_NE(guarded.item.table.changeName, nullptr);

    const char *error = nullptr;
    KhInstance made = inst.create(inst.priv, context, &error);
    ASSERT_NE(made, nullptr) << (error ? error : "");
    // For a node the context is a node and not an item, and a null context names no item, so there
    // is nothing to compare in those cases.
    if (context != nullptr && Class::kName != std::string(KH_CLASS_NODE_HANDLER)) {
        EXPECT_EQ(static_cast<Probe *>(made)->item, static_cast<KhItemId>(context)) << "the context is the item";
    }
    EXPECT_STREQ(inst.describe(made), "described");
    Probe from;
    from.item = item(3);
    EXPECT_EQ(inst.copy(made, &from), nullptr);
    EXPECT_EQ(static_cast<Probe *>(made)->copiedFrom, item(3));
    testing::LineSaveState out;
    EXPECT_EQ(inst.save(made, &out.state), nullptr);
    EXPECT_EQ(out.lines, std::vector<std::string>{"VX_Probe"});
    // Feeds the saved lines straight back, so saving and loading are run one after the other on
    // the same instance.
    testing::LineLoadState in(out.lines);
    EXPECT_EQ(inst.load(made, &in.state), nullptr);
    EXPECT_EQ(static_cast<Probe *>(made)->loads, 1);
    inst.destroy(made);
    // Checked a second time, because the callbacks too could have written past the tables.
    EXPECT_TRUE(guarded.guardsIntact());
}

TEST(ServerActivation, EveryHandlerClassFillsTheHostsTablesAndNothingElse) {
    ASSERT_TRUE(RecordingHost::start());
    expectEveryInstanceCallbackThroughTheHostsTables<DisplacementHandlerClass>(item(5));
    expectEveryInstanceCallbackThroughTheHostsTables<CustomObjectHandlerClass>(item(6));
    expectEveryInstanceCallbackThroughTheHostsTables<ObjectReplacementClass>(item(7));
    // A master is made without any item, hence the null context.
    expectEveryInstanceCallbackThroughTheHostsTables<MasterHandlerClass>(nullptr);
    // Its address merely stands in for a node; the probe's create ignores the pointer.
    int node = 0;
    expectEveryInstanceCallbackThroughTheHostsTables<NodeHandlerClass>(&node);
}

/// Clears one of the record's table pointers (or none, `member` null) and
/// expects the activation to fail as missing what it needs without writing.
template <typename Class, typename Table>
void expectMissingTableRefused(Table *Class::Record::*member, const char *what) {
    using Record = typename Class::Record;
    // The class is named by the caller, and the type of the table follows from the member pointer,
    // so one template serves inst, item and rend.
    SCOPED_TRACE(std::string(Class::kName) + " without " + what);
    GuardedRecord<Record> guarded;
    guarded.record()->*member = nullptr;
    // The bytes are taken after the pointer was cleared, so the comparison finds any other field
    // that activation might write.
    unsigned char before[sizeof(Record)];
    std::memcpy(before, guarded.record(), sizeof before);
    EXPECT_EQ((ServerActivation<Class, FullServer>::activate(Class::kVersion, nullptr, guarded.record(), nullptr)),
              KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(std::memcmp(before, guarded.record(), sizeof before), 0) << "the record is left as it was";
    EXPECT_TRUE(guarded.guardsIntact());
    // The tables that are still linked must be empty too: activation has to check all it needs
    // before it fills the first one, or the host would be left with a half-filled server.
    EXPECT_EQ(guarded.inst.table.create, nullptr);
    EXPECT_EQ(guarded.item.table.useItems, nullptr);
    EXPECT_EQ(guarded.rend.table.init, nullptr);
    EXPECT_EQ((ServerActivation<Class, FullServer>::activate(Class::kVersion, nullptr, nullptr, nullptr)),
              KH_ACTIVATE_BAD_GLOBAL);
}

// Removes one table at a time from each handler class. Masters and object replacements are tried
// without inst and item alone, as they are not given a render table.
TEST(ServerActivation, ARecordWithoutItsTablesIsRefusedAndLeftAsItWas) {
    ASSERT_TRUE(RecordingHost::start());
    expectMissingTableRefused<DisplacementHandlerClass>(&KhDisplacementHandler::inst, "inst");
    expectMissingTableRefused<DisplacementHandlerClass>(&KhDisplacementHandler::item, "item");
    expectMissingTableRefused<DisplacementHandlerClass>(&KhDisplacementHandler::rend, "rend");
    expectMissingTableRefused<CustomObjectHandlerClass>(&KhCustomObjectHandler::inst, "inst");
    expectMissingTableRefused<CustomObjectHandlerClass>(&KhCustomObjectHandler::item, "item");
    expectMissingTableRefused<CustomObjectHandlerClass>(&KhCustomObjectHandler::rend, "rend");
    expectMissingTableRefused<NodeHandlerClass>(&KhNodeHandler::inst, "inst");
    expectMissingTableRefused<NodeHandlerClass>(&KhNodeHandler::item, "item");
    expectMissingTableRefused<NodeHandlerClass>(&KhNodeHandler::rend, "rend");
    expectMissingTableRefused<MasterHandlerClass>(&KhMasterHandler::inst, "inst");
    expectMissingTableRefused<MasterHandlerClass>(&KhMasterHandler::item, "item");
    expectMissingTableRefused<ObjectReplacementClass>(&KhObjectReplacementHandler::inst, "inst");
    expectMissingTableRefused<ObjectReplacementClass>(&KhObjectReplacementHandler::item, "item");
    // These two classes take no tables, so a null record is the one thing that can be lacking.
    EXPECT_EQ((ServerActivation<LayoutGenericClass, FullServer>::activate(5, nullptr, nullptr, nullptr)),
              KH_ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ((ServerActivation<MasterInterfaceClass, FullServer>::activate(4, nullptr, nullptr, nullptr)),
              KH_ACTIVATE_BAD_GLOBAL);
}

// The host sends each event as a code with an untyped pointer, and the code decides what the
// pointer means: an item, a server change or something the master is not told. Each row checks how
// the two become a MasterEvent.
TEST(ServerActivation, AMasterHearsTheEventTheHostsAccessCarries) {
    ASSERT_TRUE(RecordingHost::start());
    GuardedRecord<KhMasterHandler> guarded;
    KhMasterHandler *record = guarded.record();
    ASSERT_EQ((ServerActivation<MasterHandlerClass, FullServer>::activate(4, nullptr, record, nullptr)),
              KH_ACTIVATE_OK);
    EXPECT_EQ(record->type, KH_MASTER_LAYOUT);
    ASSERT_NE(record->event, nullptr);
    Probe probe;
    // Lives as long as the test, because the event handed to the hook carries pointers to its
    // texts.
    KhPluginChange change{"DisplacementHandler", "VX_Probe", KH_SERVER_REMOVED};
    struct Case {
        const char *what;
        int code;
        void *data;
        // Fields not named in a row take the defaults of MasterEvent, so a server event without
        // data must come out with no class and no name.
        MasterEvent expected;
    };
    const Case cases[] = {
        {"item removed", KH_MASTER_EVENT_ITEM_REMOVED, item(9), {KH_MASTER_EVENT_ITEM_REMOVED, item(9)}},
        {"item added", KH_MASTER_EVENT_ITEM_ADDED, item(8), {KH_MASTER_EVENT_ITEM_ADDED, item(8)}},
        {"item changed", KH_MASTER_EVENT_ITEM_CHANGED, item(7), {KH_MASTER_EVENT_ITEM_CHANGED, item(7)}},
        {"server",
         KH_MASTER_EVENT_SERVER_CHANGED,
         &change,
         {KH_MASTER_EVENT_SERVER_CHANGED, KH_NO_ITEM, "DisplacementHandler", "VX_Probe", KH_SERVER_REMOVED}},
        {"server without data", KH_MASTER_EVENT_SERVER_CHANGED, nullptr, {KH_MASTER_EVENT_SERVER_CHANGED}},
        // A scene event's data is a file name, never an item.
        {"scene loaded", KH_MASTER_EVENT_SCENE_LOADED, const_cast<char *>("scene.lws"), {KH_MASTER_EVENT_SCENE_LOADED}},
        {"time", KH_MASTER_EVENT_TIME_CHANGED, nullptr, {KH_MASTER_EVENT_TIME_CHANGED}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fills the fields with values no row expects, so a field the callback failed to set, or a
        // hook that was not called, is noticed.
        lastEvent = MasterEvent{-1, item(1), "stale", "stale", -1};
        KhMasterAccess access{c.code, c.data, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(record->event(&probe, &access), 0.0);
        EXPECT_EQ(lastEvent.code, c.expected.code);
        EXPECT_EQ(lastEvent.item, c.expected.item);
        // A std::string must not be made from a null pointer, so null is turned into a word on
        // both sides first.
        EXPECT_EQ(std::string(lastEvent.serverClass ? lastEvent.serverClass : "(none)"),
                  c.expected.serverClass ? c.expected.serverClass : "(none)");
        EXPECT_EQ(std::string(lastEvent.serverName ? lastEvent.serverName : "(none)"),
                  c.expected.serverName ? c.expected.serverName : "(none)");
        EXPECT_EQ(lastEvent.serverAction, c.expected.serverAction);
    }
    // The -1 must survive the call with a null access, which shows that the hook was not reached.
    lastEvent = MasterEvent{-1};
    EXPECT_EQ(record->event(&probe, nullptr), 0.0);
    EXPECT_EQ(lastEvent.code, -1) << "no access, no event";
    EXPECT_TRUE(guarded.guardsIntact());
}

// FullServer has no Panel type, so activation gives the host a function to call and leaves the
// panel and command fields null.
TEST(ServerActivation, AnInterfaceWithoutAFormPanelHandsTheHostItsOptions) {
    ASSERT_TRUE(RecordingHost::start());
    Probe probe;
    // A made-up handle that is not null, so that clearing it can be seen. It must not be
    // dereferenced.
    KhInterface ui{&probe, reinterpret_cast<KhPanel *>(0x1), nullptr, nullptr};
    interfacesOpened = 0;
    ASSERT_EQ((ServerActivation<MasterInterfaceClass, FullServer>::activate(4, nullptr, &ui, nullptr)), KH_ACTIVATE_OK);
    EXPECT_EQ(interfacesOpened, 0) << "the host opens it, through options";
    EXPECT_EQ(ui.panel, nullptr);
    EXPECT_EQ(ui.command, nullptr);
    ASSERT_NE(ui.options, nullptr);
    // Null means no error here; the instance the host passes back is the one whose interface
    // opens.
    EXPECT_EQ(ui.options(&probe), nullptr);
    EXPECT_EQ(interfacesOpened, 1);
    EXPECT_EQ(ui.options(nullptr), nullptr);
    EXPECT_EQ(interfacesOpened, 1) << "no instance, nothing opened";
}

// A layout command has no later callbacks: activating it is running it, with the very record the
// host passed.
TEST(ServerActivation, ALayoutCommandRunsWithTheHostsRecord) {
    ASSERT_TRUE(RecordingHost::start());
    KhLayoutGeneric generic{};
    ranWith = nullptr;
    // With the wrong version the command must not run at all, not even before the refusal is
    // returned.
    EXPECT_EQ((ServerActivation<LayoutGenericClass, FullServer>::activate(4, nullptr, &generic, nullptr)),
              KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(ranWith, nullptr);
    EXPECT_EQ((ServerActivation<LayoutGenericClass, FullServer>::activate(5, nullptr, &generic, nullptr)),
              KH_ACTIVATE_OK);
    EXPECT_EQ(ranWith, &generic);
}

}  // namespace
}  // namespace kestrano::host
