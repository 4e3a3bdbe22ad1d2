// A small plug-in module that draws and shades, for the host's tests of custom
// objects and nodes. It sees only hostapi/, as a real module does.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostapi/commands.h"
#include "hostapi/custom_draw.h"
#include "hostapi/envelopes.h"
#include "hostapi/messages.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "hostapi/scene.h"
#include "hostapi/services.h"
#include "hostapi/surfaces.h"

#ifdef _WIN32
// C linkage plus export gives the module descriptor a plain symbol name that stays visible outside
// the shared library.
#define TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// These pointers are shared by the four servers below and filled by acquire() during activation.
// The callbacks use them without a check, so a successful activation has to come before any
// callback runs.
KhMessageService *messages = nullptr;
KhItemService *items = nullptr;
KhObjectService *objects = nullptr;
KhSurfaceService *surfaces = nullptr;
KhChannelService *channels = nullptr;
KhNodeService *nodes = nullptr;
KhNodeOutputService *outputs = nullptr;
KhCommandFunc commands = nullptr;

void report(const char *first, const std::string &second) { messages->info(first, second.c_str()); }

// Fetches the whole set at each activation. One missing service refuses the activation, even for a
// server that makes no use of it.
int acquire(KhGlobalFunc g) {
    messages = static_cast<KhMessageService *>(g(KH_SERVICE_MESSAGES, KH_GLOBAL_TRANSIENT));
    items = static_cast<KhItemService *>(g(KH_SERVICE_ITEMS, KH_GLOBAL_TRANSIENT));
    objects = static_cast<KhObjectService *>(g(KH_SERVICE_OBJECTS, KH_GLOBAL_TRANSIENT));
    surfaces = static_cast<KhSurfaceService *>(g(KH_SERVICE_SURFACES, KH_GLOBAL_TRANSIENT));
    channels = static_cast<KhChannelService *>(g(KH_SERVICE_CHANNELS, KH_GLOBAL_TRANSIENT));
    nodes = static_cast<KhNodeService *>(g(KH_SERVICE_NODES, KH_GLOBAL_TRANSIENT));
    outputs = static_cast<KhNodeOutputService *>(g(KH_SERVICE_NODE_OUTPUTS, KH_GLOBAL_TRANSIENT));
    // This service is a function rather than a struct of functions, and static_cast cannot turn a
    // void pointer into a function pointer.
    commands = reinterpret_cast<KhCommandFunc>(g(KH_SERVICE_COMMANDS, KH_GLOBAL_TRANSIENT));
    return messages && items && objects && surfaces && channels && nodes && outputs && commands
               ? KH_ACTIVATE_OK
               : KH_ACTIVATE_BAD_GLOBAL;
}

// ---- "TestDraw": a point at the item, a red cross around it and a ring of `size`.

struct Draw {
    KhItemId item = KH_NO_ITEM;
    double size = 1.0;
};

// The context is the item id itself, carried in a pointer. A refusal sets *error and returns null,
// so there is no instance to destroy later.
KhInstance drawCreate(void *, void *context, const char **error) {
    KhItemId item = static_cast<KhItemId>(context);
    // At most one on an item, as the drawing servers of the module do it.
    for (int index = 1;; ++index) {
        const char *name = items->serverName(item, KH_CLASS_CUSTOM_OBJECT_HANDLER, index);
        if (!name)
            break;
        if (std::strcmp(name, "TestDraw") == 0) {
            *error = "TestDraw already added";
            return nullptr;
        }
    }
    // The instance is owned through the returned handle until drawDestroy deletes it.
    Draw *self = new Draw;
    self->item = item;
    return self;
}

void drawDestroy(KhInstance instance) {
    // The name is looked up through the instance, so the report has to come before the delete.
    report("TestDraw destroy", items->name(static_cast<Draw *>(instance)->item));
    delete static_cast<Draw *>(instance);
}

const char *drawSave(KhInstance instance, const KhSaveState *state) {
    char line[64];
    // Seventeen significant digits bring any finite double back exactly: 0.1 is written as
    // 0.10000000000000001. The longest such number takes 24 characters, so the line fits easily in
    // 64.
    std::snprintf(line, sizeof line, "size %.17g", static_cast<Draw *>(instance)->size);
    state->write(state->data, line, static_cast<int>(std::strlen(line)));
    return nullptr;
}

const char *drawLoad(KhInstance instance, const KhLoadState *state) {
    char line[KH_LOAD_STRING_MAX];
    // A failed read stops the test before sscanf can look at the unfilled buffer. If the text does
    // not match, size keeps its earlier value and the returned string reports the failure.
    if (state->read(state->data, line, sizeof line) < 0 ||
        std::sscanf(line, "size %lf", &static_cast<Draw *>(instance)->size) != 1)
        return "TestDraw: no size";
    return nullptr;
}

const char *drawDescribe(KhInstance) { return "Test drawing"; }

void drawEvaluate(KhInstance instance, const KhCustomObjectAccess *access) {
    Draw *self = static_cast<Draw *>(instance);
    double p[3];
    items->param(self->item, KH_ITEM_PARAM_WORLD_POSITION, 0.0, p);
    float white[4] = {1, 1, 1, 1}, red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    // A colour applies to the shapes drawn after it, so each setColor has to stay ahead of its
    // shape: white point, red line, green ring.
    access->setColor(access->dispData, white);
    access->point(access->dispData, p, KH_DRAW_WORLD);
    access->setColor(access->dispData, red);
    // The line runs along the world x axis. With the item at x = 5 and size 2 it goes from 3 to 7.
    double a[3] = {p[0] - self->size, p[1], p[2]}, b[3] = {p[0] + self->size, p[1], p[2]};
    access->line(access->dispData, a, b, KH_DRAW_WORLD);
    access->setColor(access->dispData, green);
    // The ring grows with the view number, which makes the views distinguishable: size 2 gives 2
    // in view 0 and 6 in view 2.
    access->circle(access->dispData, p, self->size * (1 + access->view), KH_DRAW_WORLD);
    // An item so named asks for a redraw while drawing, as a careless module might.
    if (std::strcmp(items->name(self->item), "Eager") == 0)
        commands("RedrawNow");
}

// Version, handler and services are checked before any slot is written, so a refused activation
// leaves the handler as it was.
int activateDraw(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 5)
        return KH_ACTIVATE_BAD_VERSION;
    KhCustomObjectHandler *handler = static_cast<KhCustomObjectHandler *>(local);
    if (!handler || !handler->inst || !handler->item || !handler->rend)
        return KH_ACTIVATE_BAD_LOCAL;
    if (int result = acquire(g); result != KH_ACTIVATE_OK)
        return KH_ACTIVATE_BAD_GLOBAL;
    handler->inst->create = drawCreate;
    handler->inst->destroy = drawDestroy;
    handler->inst->save = drawSave;
    handler->inst->load = drawLoad;
    handler->inst->describe = drawDescribe;
    handler->evaluate = drawEvaluate;
    return KH_ACTIVATE_OK;
}

int activateDrawInterface(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 4)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g); result != KH_ACTIVATE_OK || !local)
        return KH_ACTIVATE_BAD_GLOBAL;
    // No panel: the interface makes the drawing twice as large, so a test sees it ran.
    auto *ui = static_cast<KhInterface *>(local);
    // The instance must be one made by drawCreate, since the cast is unchecked. The doubling adds
    // up: opening the interface twice takes size from 1 to 4.
    static_cast<Draw *>(ui->instance)->size *= 2;
    return KH_ACTIVATE_OK;
}

// ---- "TestNode": finds the object whose surface holds it at each new time, and
// shades by the distance from that object's position.

struct Node {
    KhNode *node = nullptr;
    // Kept so that nodeEvaluate can tell which output is being asked for by comparing pointers.
    KhNodeOutput *distance = nullptr, *offset = nullptr, *inside = nullptr;
    // Set by nodeNewTime and read by nodeEvaluate. KH_NO_ITEM means no object was found, and
    // evaluation then writes nothing.
    KhItemId object = KH_NO_ITEM;
};

KhInstance nodeCreate(void *, void *context, const char **error) {
    KhNode *node = static_cast<KhNode *>(context);
    Node *self = new Node;
    self->node = node;
    self->distance = outputs->create(node, KH_CONNECTION_SCALAR, "Distance");
    self->offset = outputs->create(node, KH_CONNECTION_VECTOR, "Offset");
    self->inside = outputs->create(node, KH_CONNECTION_INTEGER, "Inside");
    // A null return leaves no instance for nodeDestroy, so the partly built one has to be freed
    // here.
    if (!self->distance || !self->offset || !self->inside) {
        delete self;
        *error = "TestNode: no outputs";
        return nullptr;
    }
    nodes->setPreviewType(node, 2);
    return self;
}

void nodeDestroy(KhInstance instance) {
    report("TestNode destroy", "");
    delete static_cast<Node *>(instance);
}

const char *nodeDescribe(KhInstance) { return "Test node"; }

// Tells whether one of the object's surfaces owns the node. The node's channel group may lie
// several levels below the surface's group, so the inner loop climbs through the parents until it
// meets that group or runs out.
bool holds(KhItemId object, KhChannelGroup *nodeGroup) {
    const char *file = objects->fileName(object);
    if (!file)
        return false;
    KhSurface **found = surfaces->byObject(file);
    // A null pointer ends the surface list, a null list counts as no match, and at most 16
    // surfaces are compared.
    for (int i = 0; found && found[i] && i < 16; ++i) {
        KhChannelGroup *surfaceGroup = surfaces->channelGroup(found[i]);
        for (KhChannelGroup *g = nodeGroup; g; g = channels->groupParent(g))
            if (g == surfaceGroup)
                return true;
    }
    return false;
}

const char *nodeNewTime(KhInstance instance, int frame, double) {
    Node *self = static_cast<Node *>(instance);
    KhChannelGroup *group = nodes->channelGroup(self->node);
    // Cleared before the search, so a match from an earlier time cannot survive when nothing holds
    // the surface now. The first match in item order wins.
    self->object = KH_NO_ITEM;
    for (KhItemId item = items->first(KH_ITEM_OBJECT, KH_NO_ITEM); item != KH_NO_ITEM; item = items->next(item))
        if (holds(item, group)) {
            self->object = item;
            break;
        }
    // Frame 12 without a match is logged as "12 none".
    report("TestNode new time", std::to_string(frame) + " " + (self->object ? items->name(self->object) : "none"));
    return nullptr;
}

void nodeEvaluate(KhInstance instance, const KhNodalAccess *access, KhNodeOutput *output, void *value) {
    Node *self = static_cast<Node *>(instance);
    // With no object found, or no rayCast in the access, the value stays as it was handed in.
    if (self->object == KH_NO_ITEM || !access->rayCast)
        return;
    auto *handed = static_cast<KhNodeValue *>(value);
    double p[3];
    items->param(self->object, KH_ITEM_PARAM_WORLD_POSITION, 0.0, p);
    // The offset points from the object to the shaded spot. For an object at the origin and a spot
    // at (3, 4, 0), the distance is 5 and Inside is 0.
    double d[3] = {access->worldPosition[0] - p[0], access->worldPosition[1] - p[1], access->worldPosition[2] - p[2]};
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (output == self->distance)
        outputs->setValue(handed, &length);
    else if (output == self->offset)
        outputs->setValue(handed, d);
    else if (output == self->inside) {
        // setValue takes an untyped pointer, so the variable must match the output's type: a
        // double, three doubles, or here a 32-bit integer.
        std::int32_t in = length < 1.0;
        outputs->setValue(handed, &in);
    }
}

int activateNode(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 3)
        return KH_ACTIVATE_BAD_VERSION;
    KhNodeHandler *handler = static_cast<KhNodeHandler *>(local);
    if (!handler || !handler->inst || !handler->item || !handler->rend)
        return KH_ACTIVATE_BAD_LOCAL;
    if (int result = acquire(g); result != KH_ACTIVATE_OK)
        return KH_ACTIVATE_BAD_GLOBAL;
    // No save or load is set, because a Node has nothing to keep: create makes the outputs and
    // nodeNewTime finds the object again.
    handler->inst->create = nodeCreate;
    handler->inst->destroy = nodeDestroy;
    handler->inst->describe = nodeDescribe;
    handler->rend->newTime = nodeNewTime;
    handler->evaluate = nodeEvaluate;
    return KH_ACTIVATE_OK;
}

int activateNodeInterface(int version, KhGlobalFunc g, void *local, void *) {
    if (version != 4)
        return KH_ACTIVATE_BAD_VERSION;
    if (int result = acquire(g); result != KH_ACTIVATE_OK || !local)
        return KH_ACTIVATE_BAD_GLOBAL;
    // A missing instance is accepted and only logged, unlike a null local, which was refused above
    // before this cast.
    report("TestNode interface", static_cast<KhInterface *>(local)->instance ? "with instance" : "without instance");
    return KH_ACTIVATE_OK;
}

// The value is just a non-null token; shutdown ignores it and nothing here follows it.
void *startup() { return reinterpret_cast<void *>(1); }
void shutdown(void *) {}

// A handler and its interface share a server name and differ in class. The all-null record ends
// the table, so new servers go above it.
const KhServerRecord servers[] = {
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, "TestDraw", activateDraw, nullptr},
    {KH_CLASS_CUSTOM_OBJECT_INTERFACE, "TestDraw", activateDrawInterface, nullptr},
    {KH_CLASS_NODE_HANDLER, "TestNode", activateNode, nullptr},
    {KH_CLASS_NODE_INTERFACE, "TestNode", activateNodeInterface, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Declaring the descriptor first gives it the export attributes and C linkage, which the
// definition below then inherits.
TEST_EXPORT KhModuleDescriptor _mod_descrip;
KhModuleDescriptor _mod_descrip = {KH_SYNC_CODE, KH_DESCRIPTOR_VERSION, KH_MACHINE_ID, startup, shutdown, servers};
