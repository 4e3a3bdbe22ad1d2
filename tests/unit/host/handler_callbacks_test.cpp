// The callbacks every handler gets from its class's template: each one reaches
// the server's hook, and a hook that throws gives the host the callback's
// failure value, is recorded under the callback's name and, when memory ran
// out, shows the right text.

#include "host/server_activation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/item_ids.h"
#include "recording_host.h"
#include "tests/support/line_states.h"

namespace kestrano::host {
namespace {

using testing::RecordingHost;

enum class Fault { None, Thrown, OutOfMemory };
Fault injected = Fault::None;

void mayFail() {
    if (injected == Fault::Thrown)
        throw std::runtime_error("the probe failed");
    if (injected == Fault::OutOfMemory)
        throw std::bad_alloc();
}

KhItemId item(std::uintptr_t number) { return itemFromNumber(number); }

const KhItemId kRefusedItem = item(99);

struct Probe {
    KhItemId item = KH_NO_ITEM;
    KhItemId copiedFrom = KH_NO_ITEM;
    int loads = 0;
    int frame = -1;
};

struct ProbeServer {
    using Instance = Probe;
    static constexpr const char *kName = "VX_Probe";
    static constexpr const char *kUserName = "VX Probe Server";
    static constexpr const char *kDescription = "VX Probe";
    static constexpr const char *kOutOfMemory = "No memory for a probe.";
    static constexpr unsigned int kFlags = 0x5u;

    static const char *refusal(KhItemId item) { return item == kRefusedItem ? "Not on this item." : nullptr; }
    static std::unique_ptr<Probe> create(KhItemId item) {
        mayFail();
        auto probe = std::make_unique<Probe>();
        probe->item = item;
        return probe;
    }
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
    static void newTime(Probe &probe, int frame, double) {
        mayFail();
        probe.frame = frame;
    }
    static void displace(Probe &, KhDisplacementAccess &access) {
        mayFail();
        access.source[0] = 42.0;
    }
    static bool evaluate(const Probe &, const KhShadingAccess &, KhNodeOutput *, void *value) {
        mayFail();
        *static_cast<int *>(value) = 42;
        return true;
    }
};

/// Only what every handler must have.
struct BareServer {
    using Instance = Probe;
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

struct Records {
    KhDisplacementHandler displacement{};
    KhNodeHandler node{};
    Records() {
        fillRecord<ProbeServer>(&displacement);
        fillRecord<ProbeServer>(&node);
    }
};

/// One callback called on a fresh probe: what it gave the host, as text.
struct Row {
    const char *callback;
    std::function<std::string(Records &, KhInstance)> call;
    std::string normal;
    std::string failed;
};

std::string created(KhInstance made, const char *error, const KhInstanceFuncs &funcs) {
    if (made == nullptr)
        return std::string("none: ") + (error ? error : "(no text)");
    funcs.destroy(made);
    return "made";
}

const Row kRows[] = {
    {"create",
     [](Records &r, KhInstance) {
         const char *error = nullptr;
         KhInstance made = r.displacement.instance.create(nullptr, item(7), &error);
         return created(made, error, r.displacement.instance);
     },
     "made", "none: No memory for a probe."},
    {"create",
     [](Records &r, KhInstance) {
         const char *error = nullptr;
         KhInstance made = r.node.create(nullptr, nullptr, &error);
         return created(made, error, r.node.instance);
     },
     "made", "none: No memory for a probe."},
    {"copy",
     [](Records &r, KhInstance probe) {
         Probe from;
         from.item = item(3);
         const char *error = r.displacement.instance.copy(probe, &from);
         return std::string(error ? error : "no error") + ", copied from " +
                std::to_string(itemNumber(static_cast<Probe *>(probe)->copiedFrom));
     },
     "no error, copied from 3", "no error, copied from 0"},
    {"load",
     [](Records &r, KhInstance probe) {
         testing::LineLoadState in({"VX_Probe", "End"});
         const char *error = r.displacement.instance.load(probe, &in.state);
         return std::string(error ? error : "no error") + ", " + std::to_string(static_cast<Probe *>(probe)->loads);
     },
     "no error, 1", "no error, 0"},
    {"save",
     [](Records &r, KhInstance probe) {
         testing::LineSaveState out;
         const char *error = r.displacement.instance.save(probe, &out.state);
         return std::string(error ? error : "no error") + ", " + std::to_string(out.lines.size()) + " lines";
     },
     "no error, 1 lines", "no error, 0 lines"},
    {"describe", [](Records &r, KhInstance probe) { return std::string(r.displacement.instance.describe(probe)); },
     "described", "VX Probe"},
    {"renderInit",
     [](Records &r, KhInstance probe) { return std::to_string(r.displacement.render.init(probe, KH_RENDER_FINAL)); },
     "0", "1"},
    {"newTime",
     [](Records &r, KhInstance probe) {
         const int result = r.displacement.render.newTime(probe, 12, 0.5);
         return std::to_string(result) + ", frame " + std::to_string(static_cast<Probe *>(probe)->frame);
     },
     "0, frame 12", "0, frame -1"},
    {"evaluate",
     [](Records &r, KhInstance probe) {
         KhDisplacementAccess access{};
         r.displacement.evaluate(probe, &access);
         return std::to_string(access.source[0]);
     },
     std::to_string(42.0), std::to_string(0.0)},
    {"evaluate",
     [](Records &r, KhInstance probe) {
         KhShadingAccess access{};
         int value = 0;
         const int result = r.node.evaluate(probe, &access, nullptr, &value);
         return std::to_string(result) + ", " + std::to_string(value);
     },
     "1, 42", "0, 0"},
};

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
            Probe probe;
            RecordingHost::errors.clear();
            forgetCallbackFaults();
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
                EXPECT_STREQ(recorded->what, "the probe failed");
            }
            // The host shows create's error text itself; other callbacks show the module's.
            const bool shown = f.fault == Fault::OutOfMemory && std::string(row.callback) != "create";
            ASSERT_EQ(RecordingHost::errors.size(), shown ? 1u : 0u);
            if (shown) {
                EXPECT_EQ(RecordingHost::errors[0].first, kOutOfMemory);
            }
        }
    }
}

TEST(HandlerCallbacks, RefusalGivesItsTextAndNoInstance) {
    ASSERT_TRUE(RecordingHost::start());
    Records records;
    forgetCallbackFaults();
    const char *error = nullptr;
    EXPECT_EQ(records.displacement.instance.create(nullptr, kRefusedItem, &error), nullptr);
    EXPECT_STREQ(error, "Not on this item.");
    EXPECT_EQ(callbackFaultCount(), 0u);
    // A host that passes no error slot still gets no instance, and nothing breaks.
    EXPECT_EQ(records.displacement.instance.create(nullptr, kRefusedItem, nullptr), nullptr);
}

TEST(HandlerCallbacks, ClassRecordsAndWhatAServerWithoutHooksAnswers) {
    ASSERT_TRUE(RecordingHost::start());
    Records probe;
    EXPECT_EQ(probe.node.instance.create, nullptr);  // nodes are made on a node, never on an item
    EXPECT_NE(probe.node.create, nullptr);
    Probe instance;
    EXPECT_EQ(probe.displacement.flags(&instance), 0x5u);
    // A null access never reaches the hook.
    EXPECT_EQ(probe.node.evaluate(&instance, nullptr, nullptr, nullptr), 0);
    probe.displacement.evaluate(&instance, nullptr);

    KhDisplacementHandler bare{};
    fillRecord<BareServer>(&bare);
    const char *error = nullptr;
    KhInstance made = bare.instance.create(nullptr, item(4), &error);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Probe *>(made)->item, item(4));
    EXPECT_STREQ(bare.instance.describe(made), "VX Bare");
    EXPECT_EQ(bare.instance.copy(made, &instance), nullptr);
    EXPECT_EQ(bare.flags(made), 0u);
    EXPECT_EQ(bare.render.init(made, KH_RENDER_INTERACTIVE), 0);
    EXPECT_EQ(bare.render.newTime(made, 1, 0.0), 0);
    const KhItemId *used = bare.item.useItems(made);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used[0], KH_NO_ITEM);
    bare.instance.destroy(made);
}

TEST(ServerActivation, ChecksTheClassVersionThenFillsTheRecord) {
    ASSERT_TRUE(RecordingHost::start());
    using Activation = ServerActivation<DisplacementHandlerClass, ProbeServer>;
    KhDisplacementHandler record{};
    EXPECT_EQ(Activation::activate(4, nullptr, &record, nullptr), KH_ACTIVATE_BAD_VERSION);
    EXPECT_EQ(record.flags, nullptr);
    EXPECT_EQ(Activation::activate(5, nullptr, &record, nullptr), KH_ACTIVATE_OK);
    ASSERT_NE(record.flags, nullptr);
    Probe instance;
    EXPECT_EQ(record.flags(&instance), 0x5u);
    // No record to fill is no failure.
    EXPECT_EQ(Activation::activate(5, nullptr, nullptr, nullptr), KH_ACTIVATE_OK);

    constexpr KhServerRecord row = serverRow<DisplacementHandlerClass, ProbeServer>();
    EXPECT_STREQ(row.className, "DisplacementHandler");
    EXPECT_STREQ(row.name, "VX_Probe");
    EXPECT_EQ(row.activate, &Activation::activate);
    ASSERT_NE(row.tags, nullptr);
    EXPECT_EQ(row.tags[0].code, KH_TAG_USER_NAME);
    EXPECT_STREQ(row.tags[0].text, "VX Probe Server");
    EXPECT_EQ(row.tags[1].code, KH_TAG_NAME_LOCALE);
    EXPECT_STREQ(row.tags[1].text, "VX Probe Server");
    EXPECT_EQ(row.tags[2].text, nullptr);
}

// Interfaces: a panel made for the instance, or a failed activation.
enum class Making { Made, Refused, Thrown, OutOfMemory };
Making making = Making::Made;

struct FacedProbe;

int panelsMade = 0;

struct ProbePanel {
    int serial = ++panelsMade;
    static std::unique_ptr<ProbePanel> create(FacedProbe &) {
        if (making == Making::Thrown)
            throw std::runtime_error("no panel today");
        if (making == Making::OutOfMemory)
            throw std::bad_alloc();
        return making == Making::Made ? std::make_unique<ProbePanel>() : nullptr;
    }
    KhPanel *handle() { return reinterpret_cast<KhPanel *>(this); }
};

struct FacedProbe {
    std::unique_ptr<ProbePanel> panel;
    void setPanel(std::unique_ptr<ProbePanel> p) { panel = std::move(p); }
};

struct FacedServer {
    using Instance = FacedProbe;
    using Panel = ProbePanel;
    static constexpr const char *kName = "VX_Faced";
};

TEST(ServerActivation, AnInterfaceWhosePanelCannotBeMadeFailsAsAMissingService) {
    ASSERT_TRUE(RecordingHost::start());
    struct Class {
        const char *name;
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
            ProbePanel stale;
            KhInterface ui{&instance, stale.handle(), nullptr, nullptr};
            making = k.making;
            EXPECT_EQ(c.activate(c.version, nullptr, &ui, nullptr), k.result);
            making = Making::Made;
            EXPECT_EQ(callbackFaultCount(), k.recorded ? 1u : 0u);
            if (k.recorded) {
                ASSERT_TRUE(lastCallbackFault().has_value());
                EXPECT_STREQ(lastCallbackFault()->site.server, "VX_Faced");
                EXPECT_STREQ(lastCallbackFault()->site.callback, "activate");
            }
            if (k.result == KH_ACTIVATE_OK) {
                ASSERT_NE(instance.panel, nullptr);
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
        // A record without an instance, or none at all, asks for no panel.
        making = Making::Refused;
        KhInterface empty{};
        EXPECT_EQ(c.activate(c.version, nullptr, &empty, nullptr), KH_ACTIVATE_OK) << c.name;
        EXPECT_EQ(empty.panel, nullptr);
        EXPECT_EQ(c.activate(c.version, nullptr, nullptr, nullptr), KH_ACTIVATE_OK) << c.name;
        making = Making::Made;
    }
}

}  // namespace
}  // namespace kestrano::host
