// A small plug-in module for the headless host's own tests. It sees only
// hostapi/, as a real module does, and shows what the host did through the
// host itself: panel values, messages and commands.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostapi/commands.h"
#include "hostapi/envelopes.h"
#include "hostapi/generic.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/messages.h"
#include "hostapi/module.h"
#include "hostapi/panels.h"
#include "hostapi/scene.h"
#include "hostapi/services.h"

#ifndef TEST_MODULE_SYNC
// A build can define this and the version below itself, which gives a module from the same source
// whose descriptor carries other values.
#define TEST_MODULE_SYNC KH_SYNC_CODE
#endif
#ifndef TEST_MODULE_VERSION
#define TEST_MODULE_VERSION KH_DESCRIPTOR_VERSION
#endif

#ifdef _WIN32
// C linkage keeps the symbol name unmangled, so it can be looked up as plain text.
#define TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Control ids, counted up from 1: kFilePath is 1, kCalculate 8. Zero stays free because it closes
// the control and value tables. The ids also show up in the logged events, so a new entry in the
// middle changes that text.
enum : unsigned int {
    kFilePath = 1,
    kName,
    kPadding,
    kCount,
    kScale,
    kColor,
    kMode,
    kCalculate,
    kEvents,
    kDestroy,
    kAsk,
    kLocked,
};

// Set by acquire on each activation and shared by all handlers. The callbacks use them without a
// check, so the activation that installs a callback must first make sure that its services are
// there.
KhGlobalFunc global = nullptr;
KhMessageService *messages = nullptr;
KhFormPanelService *panels = nullptr;
KhItemService *items = nullptr;
KhInterfaceService *interfaceInfo = nullptr;

// State of one test panel, kept in the panel's data slot 0. It is freed in closed when the host
// closes the panel, or in notify when the module destroys the panel itself.
struct PanelState {
    KhPanel *panel = nullptr;
    // A copy, because notify calls evaluate after the activation that was handed the record may
    // have returned.
    KhLayoutGeneric generic{};
    // Number of notify calls now running for this panel; more than 1 means one arrived inside
    // another.
    int depth = 0;
    std::string events;
};

// The services this module cannot work without, by host kind.
int acquire(KhGlobalFunc g) {
    global = g;
    // The answer is a number carried in a pointer, not an address, and the mask keeps only the
    // bits for the host kind.
    unsigned int kind =
        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(g(KH_SERVICE_SYSTEM_ID, KH_GLOBAL_TRANSIENT))) &
        KH_SYSTEM_KIND_MASK;
    messages = static_cast<KhMessageService *>(g(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT));
    if (!messages)
        return KH_ACTIVATE_BAD_GLOBAL;
    // Panels are asked for on every kind but this one, and items on every kind but Modeler. Code
    // that needs either must test the pointer, as a good result from acquire does not promise
    // both.
    if (kind != KH_HOST_SCREAMERNET) {
        panels = static_cast<KhFormPanelService *>(g(KH_SERVICE_FORM_PANELS, KH_GLOBAL_TRANSIENT));
        if (!panels)
            return KH_ACTIVATE_BAD_GLOBAL;
    }
    if (kind != KH_HOST_MODELER) {
        items = static_cast<KhItemService *>(g(KH_SERVICE_ITEMS, KH_GLOBAL_TRANSIENT));
        if (!items)
            return KH_ACTIVATE_BAD_GLOBAL;
    }
    // May be null without failing the activation; activateProbe tests it before each use.
    interfaceInfo = static_cast<KhInterfaceService *>(g(KH_SERVICE_INTERFACE, KH_GLOBAL_TRANSIENT));
    return KH_ACTIVATE_OK;
}

// The panel calls the module makes, on the host's form panel record.
KhPanelHint word(std::uintptr_t value) { return reinterpret_cast<KhPanelHint>(value); }
// Hints are pointer-sized words, so numbers, texts and functions are all brought to one type. The
// const is dropped only to fit that type.
KhPanelHint word(const void *pointer) { return const_cast<void *>(pointer); }
template <typename F>
KhPanelHint callback(F *f) {
    return reinterpret_cast<KhPanelHint>(f);
}

// Copies the text at once, so the result does not depend on how long the host keeps its buffer. A
// null answer becomes an empty string.
std::string getText(KhPanel *panel, unsigned int id) {
    const char *text = static_cast<const char *>(panels->formGet(panel, id));
    return text ? text : "";
}
int getInteger(KhPanel *panel, unsigned int id) {
    const int *value = static_cast<const int *>(panels->formGet(panel, id));
    return value ? *value : 0;
}
void setText(KhPanel *panel, unsigned int id, const std::string &text) {
    panels->formSet(panel, id, const_cast<char *>(text.c_str()));
}
// The address passed is that of a parameter, so it is good only until this call returns. Its type
// must fit the control's described type: int here, double in setNumber.
void setInteger(KhPanel *panel, unsigned int id, int value) { panels->formSet(panel, id, &value); }
void setNumber(KhPanel *panel, unsigned int id, double value) { panels->formSet(panel, id, &value); }

// Appends "id:event" to the log, with a space between entries, and shows the whole log in the
// Events control. It runs inside a notification, so it relies on formSet not sending another.
void note(PanelState &state, unsigned int id, int event) {
    state.events += (state.events.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(event);
    setText(state.panel, kEvents, state.events);
}

int notify(KhPanel *panel, unsigned int id, unsigned int, int event) {
    PanelState &state = *static_cast<PanelState *>(panels->getData(panel, 0));
    // Counts this call in. If setting a value led back here, the mark goes into the log, where the
    // Events control and the closing message show it.
    if (++state.depth > 1)
        state.events += " REENTERED";
    note(state, id, event);
    if (id == kFilePath && event == KH_PANEL_EVENT_VALUE) {
        const std::string path = getText(panel, kFilePath);
        // For "/tmp/a.bin" the last slash is at 4, so Name becomes "a.bin" and Padding the full
        // length, 10. A path without a slash is used whole.
        const std::size_t slash = path.rfind('/');
        // Setting values from inside the notification must not notify again.
        setText(panel, kName, slash == std::string::npos ? path : path.substr(slash + 1));
        setInteger(panel, kPadding, static_cast<int>(path.size()));
    } else if (id == kCalculate && event == KH_PANEL_EVENT_HIT) {
        // Doubles the current value, so the first press turns the starting 1.5 into 3. A missing
        // value counts as 0.
        const double *scale = static_cast<const double *>(panels->formGet(panel, kScale));
        setNumber(panel, kScale, (scale ? *scale : 0.0) * 2.0);
        state.generic.evaluate(state.generic.data, "AddNull Calculated");
    } else if (id == kAsk && event == KH_PANEL_EVENT_HIT) {
        // Stores the answer in Count, where it can be read from outside the module.
        setInteger(panel, kCount, messages->yesNoAll("Test", "Overwrite?", nullptr));
    } else if (id == kDestroy && event == KH_PANEL_EVENT_HIT) {
        panels->destroy(panel);
        messages->info("destroyed by module", nullptr);
        // No destroy notification follows the module's own destroy, so the state goes here.
        delete &state;
        // Returns from here because the common exit below would still count down in the deleted
        // state. There is also no panel left to redraw.
        return KH_PANEL_REDRAW_NONE;
    }
    --state.depth;
    return KH_PANEL_REDRAW_ALL;
}

// Runs when the host closes the panel. The message has to go out before the delete, as its second
// text lies in the state.
void closed(void *userData) {
    PanelState *state = static_cast<PanelState *>(userData);
    messages->info("panel closed", state->events.c_str());
    delete state;
}

int activatePanel(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 5)
        return KH_ACTIVATE_BAD_VERSION;
    // Works because success is zero; any other result goes back to the host unchanged.
    if (int result = acquire(g))
        return result;
    if (!panels || !local)
        return KH_ACTIVATE_BAD_GLOBAL;
    // Static, so the table stays valid after this function returns and the panel is still in use.
    // A zero row closes it.
    static KhXPanelControl controls[] = {
        {kFilePath, "File Path", "sFileName"},
        {kName, "Name", "sInfo"},
        {kPadding, "Padding", "iSliderText"},
        {kCount, "Count", "integer"},
        {kScale, "Scale", "float"},
        {kColor, "Color", "color"},
        {kMode, "Mode", "iPopChoice"},
        {kCalculate, "Calculate", "vButton"},
        {kEvents, "Events", "sInfo"},
        {kDestroy, "Destroy", "vButton"},
        {kAsk, "Ask", "vButton"},
        {kLocked, "Locked", "sInfo"},
        {0, nullptr, nullptr},
    };
    // Lists the controls that hold a value; the buttons Calculate, Destroy and Ask have none. The
    // type names set what formGet and formSet point to: "integer" goes with int, "string" with
    // characters, and "float" with double, as setNumber passes for Scale.
    static KhXPanelDataDesc values[] = {
        {kFilePath, "File Path", "string"}, {kName, "Name", "string"},
        {kPadding, "Padding", "integer"},   {kCount, "Count", "integer"},
        {kScale, "Scale", "float"},         {kColor, "Color", "color"},
        {kMode, "Mode", "integer"},         {kEvents, "Events", "string"},
        {kLocked, "Locked", "string"},      {0, nullptr, nullptr},
    };
    KhPanel *panel = panels->create(KH_XPANEL_FORM, controls);
    // Getting no panel is not treated as a failure. The state is allocated only after this point,
    // so there is nothing to free.
    if (!panel)
        return KH_ACTIVATE_OK;
    PanelState *state = new PanelState;
    state->panel = panel;
    // The host's functions stay valid while the host lives.
    state->generic = *static_cast<KhLayoutGeneric *>(local);
    panels->describe(panel, values, nullptr, nullptr);
    // notify reads its state from this slot, so it is filled before the hints below install the
    // callbacks.
    panels->setData(panel, 0, state);
    static const char *const modes[] = {"Points", "Spheres", "Boxes", nullptr};
    // One flat list in which a word's meaning depends on its place: tags, their arguments, and
    // zero words that close lists, with KH_XP_END last. The compiler can't check it, and a missing
    // zero would shift all that follows. A label with id 0 names the panel itself. 0x9000 and
    // 0x9001 are ids made up here for the group and the tabs, far above the control ids so that
    // they can't clash.
    KhPanelHint hints[] = {
        word(KH_XP_LABEL),
        word(std::uintptr_t{0}),
        word("Test Panel"),
        word(std::uintptr_t{0}),
        word(KH_XP_CHANGE_NOTIFY),
        callback(notify),
        word(KH_XP_DESTROY_NOTIFY),
        callback(closed),
        word(std::uintptr_t{0}),
        word(KH_XP_RANGE),
        word(kPadding),
        word(1),
        word(10),
        word(1),
        word(KH_XP_STRING_LIST),
        word(kMode),
        word(modes),
        word(std::uintptr_t{0}),
        word(KH_XP_REQUESTER_CONFIG),
        word(kFilePath),
        word(std::uintptr_t{KH_REQUESTER_LOAD}),
        word("Test File"),
        word("*.bin"),
        word(std::uintptr_t{0}),
        word(KH_XP_ENABLE),
        word(kFilePath),
        word("Select a file first!"),
        word(std::uintptr_t{0}),
        word(std::uintptr_t{0}),
        word(kName),
        word(kPadding),
        word(std::uintptr_t{0}),
        word(KH_XP_GROUP),
        word(0x9000),
        word(kCount),
        word(kScale),
        word(std::uintptr_t{0}),
        word(KH_XP_LABEL),
        word(0x9000),
        word("Numbers"),
        word(std::uintptr_t{0}),
        word(KH_XP_TABS),
        word(0x9001),
        word(0x9000),
        word(std::uintptr_t{0}),
        word(std::uintptr_t{KH_XP_END}),
    };
    panels->hint(panel, 0, hints);
    // Starting values come after describe, which gives their types, and before the panel opens.
    // Padding starts at the low end of its range of 1 to 10.
    setInteger(panel, kPadding, 1);
    setNumber(panel, kScale, 1.5);
    // Nothing below touches panel or state, as a notification may have freed both by the time this
    // returns.
    panels->open(panel);
    return KH_ACTIVATE_OK;
}

// Reports the scene as the module sees it: one info message per object, and
// a selection command for the first object when the host has the interface service.
int activateProbe(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 5)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g))
        return result;
    // Null when acquire skipped the items for this host kind.
    if (!items)
        return KH_ACTIVATE_BAD_GLOBAL;
    if (!local)
        return KH_ACTIVATE_BAD_LOCAL;
    KhLayoutGeneric &generic = *static_cast<KhLayoutGeneric *>(local);
    // KH_NO_ITEM serves twice: passed to first it asks for the start of the list, and as a result
    // it marks the end.
    for (KhItemId id = items->first(KH_ITEM_OBJECT, KH_NO_ITEM); id != KH_NO_ITEM; id = items->next(id)) {
        char flags[32];
        std::snprintf(flags, sizeof flags, "%u", interfaceInfo ? interfaceInfo->itemFlags(id) : 0u);
        messages->info(items->name(id), flags);
    }
    KhItemId first = items->first(KH_ITEM_OBJECT, KH_NO_ITEM);
    if (interfaceInfo && first != KH_NO_ITEM) {
        char command[64];
        // An item id is a pointer, so it is turned into an integer and printed in hexadecimal: the
        // id 0x10000000 gives "SelectItem 0x10000000". Even 16 digits need only 30 of the 64
        // bytes.
        std::snprintf(command, sizeof command, "SelectItem 0x%jx",
                      static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(first)));
        generic.evaluate(generic.data, command);
    }
    return KH_ACTIVATE_OK;
}

// A displacement handler that reports every call as an info message
// ("TestDisplace", "CALL ..."), keeps one value and one envelope, and saves both.
KhEnvelopeService *envelopes = nullptr;

// One instance on one item. It owns its envelope and, while one exists, its panel. The description
// text is kept in line so that the pointer displaceDescribe returns outlives the call.
struct Displace {
    KhItemId item = KH_NO_ITEM;
    int value = 0;
    KhEnvelope *envelope = nullptr;
    KhPanel *panel = nullptr;
    std::string line;
};

void report(const std::string &call) { messages->info("TestDisplace", call.c_str()); }

std::string itemName(KhItemId item) { return items->name(item); }

// The context is the item id itself. An item named "Refuse" makes creation fail before anything is
// allocated or reported, with the reason in error and null as the instance.
KhInstance displaceCreate(void *, void *context, const char **error) {
    KhItemId item = static_cast<KhItemId>(context);
    if (itemName(item) == "Refuse") {
        *error = "refused by test";
        return nullptr;
    }
    Displace *self = new Displace;
    self->item = item;
    // The new group hangs under the item's own channel group, and the envelope goes into the new
    // group.
    KhChannelGroup *group = envelopes->createGroup(items->channelGroup(item), "Test");
    self->envelope = envelopes->create(group, "Amount", KH_ENVELOPE_PERCENT);
    report("create " + itemName(item));
    return self;
}

void displaceDestroy(KhInstance instance) {
    Displace *self = static_cast<Displace *>(instance);
    report("destroy " + itemName(self->item) + (self->panel ? " with panel" : ""));
    // The module's own destroy brings no closing notification, so displaceClosed does not run here
    // and self stays valid for the lines below.
    if (self->panel)
        panels->destroy(self->panel);
    envelopes->destroy(self->envelope);
    delete self;
}

// Writes "TestDisplace", a line such as "Value 5", the envelope's own lines and "End".
// displaceLoad reads in this order, so a change here needs the same change there. Null means
// success.
const char *displaceSave(KhInstance instance, const KhSaveState *state) {
    Displace *self = static_cast<Displace *>(instance);
    report("save " + itemName(self->item));
    state->write(state->data, "TestDisplace", 12);
    const std::string value = "Value " + std::to_string(self->value);
    state->write(state->data, value.c_str(), static_cast<int>(value.size()));
    envelopes->save(self->envelope, state);
    state->write(state->data, "End", 3);
    return nullptr;
}

const char *displaceLoad(KhInstance instance, const KhLoadState *state) {
    Displace *self = static_cast<Displace *>(instance);
    char line[KH_LOAD_STRING_MAX];
    // The read is tested first, so a failed one never lets strcmp look at an unfilled buffer. The
    // same holds for the checks below.
    if (state->read(state->data, line, sizeof line) < 0 || std::strcmp(line, "TestDisplace") != 0)
        return "not a TestDisplace block";
    // sscanf gives 1 only if a number follows the word: "Value 7" stores 7, while "Value x" ends
    // the load with an error.
    if (state->read(state->data, line, sizeof line) < 0 || std::sscanf(line, "Value %d", &self->value) != 1)
        return "no value";
    if (envelopes->load(self->envelope, state) != nullptr)
        return "no envelope";
    // Finding "End" right here also shows that the envelope load took just its own lines.
    if (state->read(state->data, line, sizeof line) < 0 || std::strcmp(line, "End") != 0)
        return "no End";
    report("load " + itemName(self->item) + " " + std::to_string(self->value));
    return nullptr;
}

// The returned text is good until the next describe of this instance or its destruction.
const char *displaceDescribe(KhInstance instance) {
    Displace *self = static_cast<Displace *>(instance);
    self->line = "TestDisplace value " + std::to_string(self->value);
    return self->line.c_str();
}

const char *displaceNewTime(KhInstance instance, int frame, double time) {
    char text[96];
    // For an item "Null" at frame 3 and time 0.1 this gives "newTime Null 3 0.1". A longer text is
    // cut at 95 characters.
    std::snprintf(text, sizeof text, "newTime %s %d %g", itemName(static_cast<Displace *>(instance)->item).c_str(),
                  frame, time);
    report(text);
    // An item so named makes every new time fail, with the handler's own text.
    return itemName(static_cast<Displace *>(instance)->item) == "Late" ? "TestDisplace is late" : nullptr;
}

int activateDisplace(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 5)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g))
        return result;
    // Fetched here and not in acquire, since only this handler uses envelopes. displaceCreate
    // relies on the null check below.
    envelopes = static_cast<KhEnvelopeService *>(g(KH_SERVICE_ENVELOPES, KH_GLOBAL_TRANSIENT));
    KhDisplacementHandler *handler = static_cast<KhDisplacementHandler *>(local);
    // All parts of the record are checked before the first function is filled in, so a refused
    // record stays as the host passed it.
    if (!handler || !handler->inst || !handler->item || !handler->rend)
        return KH_ACTIVATE_BAD_LOCAL;
    if (!items || !envelopes)
        return KH_ACTIVATE_BAD_GLOBAL;
    handler->inst->create = displaceCreate;
    handler->inst->destroy = displaceDestroy;
    handler->inst->save = displaceSave;
    handler->inst->load = displaceLoad;
    handler->inst->describe = displaceDescribe;
    handler->rend->newTime = displaceNewTime;
    return KH_ACTIVATE_OK;
}

// Any event on the panel copies the Value control, id 1, into the instance, without looking at
// which control or event it was.
int displaceNotify(KhPanel *panel, unsigned int, unsigned int, int) {
    Displace *self = static_cast<Displace *>(panels->getData(panel, 0));
    self->value = getInteger(panel, 1);
    return KH_PANEL_REDRAW_NONE;
}

// The host has closed the panel but the instance lives on, so only the pointer is cleared.
// Otherwise displaceDestroy would destroy the panel a second time.
void displaceClosed(void *userData) {
    Displace *self = static_cast<Displace *>(userData);
    self->panel = nullptr;
    report("panel closed " + itemName(self->item));
}

int activateDisplaceInterface(int version, KhGlobalFunc g, void *local, void *) {
    // Handlers differ in the version they accept: this one and the master take 4, the others 5.
    if (version != 4)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g))
        return result;
    if (!panels || !local)
        return KH_ACTIVATE_BAD_GLOBAL;
    KhInterface &face = *static_cast<KhInterface *>(local);
    Displace *self = static_cast<Displace *>(face.instance);
    // The instance owns its panel: a new edit replaces the old one.
    if (self->panel)
        panels->destroy(self->panel);
    static KhXPanelControl controls[] = {{1, "Value", "integer"}, {0, nullptr, nullptr}};
    static KhXPanelDataDesc values[] = {{1, "Value", "integer"}, {0, nullptr, nullptr}};
    // Overwrites the old pointer even when no panel is made, so the one just destroyed is not
    // kept.
    self->panel = panels->create(KH_XPANEL_FORM, controls);
    if (!self->panel)
        return KH_ACTIVATE_OK;
    panels->describe(self->panel, values, nullptr, nullptr);
    panels->setData(self->panel, 0, self);
    KhPanelHint hints[] = {
        word(KH_XP_LABEL),         word(std::uintptr_t{0}),        word("Test Displace"),      word(std::uintptr_t{0}),
        word(KH_XP_CHANGE_NOTIFY), callback(displaceNotify),       word(KH_XP_DESTROY_NOTIFY), callback(displaceClosed),
        word(std::uintptr_t{0}),   word(std::uintptr_t{KH_XP_END})};
    panels->hint(self->panel, 0, hints);
    setInteger(self->panel, 1, self->value);
    // The panel is not opened here but handed back to the host in the record.
    face.panel = self->panel;
    return KH_ACTIVATE_OK;
}

// A master that keeps every event it hears as text, shown as its description
// and saved with the scene.
struct Master {
    std::string heard = "heard:";
};

KhInstance masterCreate(void *, void *, const char **) { return new Master; }
void masterDestroy(KhInstance instance) { delete static_cast<Master *>(instance); }
// Points into the instance's own string, so the text holds only until the next event or load
// changes it.
const char *masterDescribe(KhInstance instance) { return static_cast<Master *>(instance)->heard.c_str(); }
const char *masterSave(KhInstance instance, const KhSaveState *state) {
    const std::string &heard = static_cast<Master *>(instance)->heard;
    state->write(state->data, heard.c_str(), static_cast<int>(heard.size()));
    return nullptr;
}
// The saved line replaces the whole text, including its "heard:" start, so later events continue
// where the saved scene left off. If no line is left, the text stays as it was.
const char *masterLoad(KhInstance instance, const KhLoadState *state) {
    char line[KH_LOAD_STRING_MAX];
    if (state->read(state->data, line, sizeof line) >= 0)
        static_cast<Master *>(instance)->heard = line;
    return nullptr;
}
double masterEvent(KhInstance instance, const KhMasterAccess *access) {
    std::string &heard = static_cast<Master *>(instance)->heard;
    heard += " " + std::to_string(access->eventCode);
    // The event code decides what eventData points to: a change record here, an item id otherwise.
    // This case must come first, or a change record would be passed on as an item.
    if (access->eventCode == KH_MASTER_EVENT_SERVER_CHANGED) {
        const KhPluginChange *change = static_cast<const KhPluginChange *>(access->eventData);
        if (change && change->serverName)
            heard += std::string("(") + change->serverName + " " + std::to_string(change->action) + ")";
    } else if (access->eventData && items) {
        heard += std::string("(") + items->name(static_cast<KhItemId>(access->eventData)) + ")";
    }
    // The same result for every event: the master only listens.
    return 0.0;
}

int activateMaster(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 4)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g))
        return result;
    KhMasterHandler *record = static_cast<KhMasterHandler *>(local);
    if (!record || !record->inst || !record->item)
        return KH_ACTIVATE_BAD_LOCAL;
    record->inst->create = masterCreate;
    record->inst->destroy = masterDestroy;
    record->inst->load = masterLoad;
    record->inst->save = masterSave;
    record->inst->describe = masterDescribe;
    record->event = masterEvent;
    return KH_ACTIVATE_OK;
}

void *startup() {
#ifdef TEST_MODULE_REFUSE_START
    return nullptr;
#else
    // Only needs to differ from null, which the refusing build returns. It is not an address, and
    // shutdown ignores its argument.
    return reinterpret_cast<void *>(4);
#endif
}

void shutdown(void *) {
    // Lets the tests see that shutdown came after the panels were closed.
    KhMessageService *log =
        global ? static_cast<KhMessageService *>(global(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT)) : nullptr;
    // Null if no activation has run, since acquire is what sets global; then nothing is logged.
    if (log)
        log->info("shutdown", nullptr);
}

const KhTag panelTags[] = {{"Test Panel", KH_TAG_USER_NAME}, {"Test Panel", KH_TAG_NAME_LOCALE}, {nullptr, 0}};
const KhTag probeTags[] = {{"Test Probe", KH_TAG_USER_NAME}, {"Test Probe", KH_TAG_NAME_LOCALE}, {nullptr, 0}};

const KhTag displaceTags[] = {{"Test Displace", KH_TAG_USER_NAME}, {"Test Displace", KH_TAG_NAME_LOCALE}, {nullptr, 0}};

const KhTag masterTags[] = {{"Test Master", KH_TAG_USER_NAME}, {"Test Master", KH_TAG_NAME_LOCALE}, {nullptr, 0}};

// The two "TestDisplace" entries share a name and are told apart by class: one is the handler, the
// other its interface. The row of nulls closes the list.
const KhServerRecord servers[] = {
    {KH_CLASS_LAYOUT_GENERIC, "TestPanel", activatePanel, panelTags},
    {KH_CLASS_LAYOUT_GENERIC, "TestProbe", activateProbe, probeTags},
    {KH_CLASS_DISPLACEMENT_HANDLER, "TestDisplace", activateDisplace, displaceTags},
    {KH_CLASS_DISPLACEMENT_INTERFACE, "TestDisplace", activateDisplaceInterface, displaceTags},
    {KH_CLASS_MASTER_HANDLER, "TestMaster", activateMaster, masterTags},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Declared first with C linkage and export, which the definition below then takes over.
TEST_EXPORT KhModuleDescriptor _mod_descrip;
KhModuleDescriptor _mod_descrip = {TEST_MODULE_SYNC, TEST_MODULE_VERSION, KH_MACHINE_ID, startup, shutdown, servers};
