#include "host/form_panel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/callback_guard.h"
#include "host/host_services.h"

namespace kestrano::host {
namespace {

struct TypeData {
    std::string_view controlType;
    const char *dataType;
};

// The data type the host keeps for each control type; buttons hold none.
constexpr TypeData kDataTypes[] = {
    {"sFileName", "string"},    {"sInfo", "string"},       {"string", "string"},
    {"sPresetText", "string"},  {"integer", "integer"},    {"iSliderText", "integer"},
    {"iSlider", "integer"},     {"iPopChoice", "integer"}, {"iPopTransform", "integer"},
    {"iChoice", "integer"},     {"iBoolean", "integer"},   {"float", "float"},
    {"fSlider", "float"},       {"distance", "distance"},  {"percent", "percent"},
    {"angle", "angle"},         {"time", "time"},          {"float3", "float3"},
    {"distance3", "distance3"}, {"color", "color"},
};

const char *dataTypeOf(std::string_view controlType) {
    for (const TypeData &entry : kDataTypes)
        if (entry.controlType == controlType)
            return entry.dataType;
    return nullptr;
}

KhPanelHint word(unsigned int value) { return reinterpret_cast<KhPanelHint>(static_cast<std::uintptr_t>(value)); }
KhPanelHint pointer(const void *p) { return const_cast<void *>(p); }
template <typename Function>
KhPanelHint function(Function *f) {
    return reinterpret_cast<KhPanelHint>(f);
}
KhPanelHint number(long value) { return reinterpret_cast<KhPanelHint>(static_cast<std::intptr_t>(value)); }

// Group ids live far above the controls' ids.
constexpr unsigned int kFirstGroupId = 0x7F000000u;

bool complete(const KhFormPanelService &s) {
    return s.create && s.destroy && s.describe && s.hint && s.getData && s.setData && s.formGet && s.formSet && s.open;
}

}  // namespace

std::unique_ptr<FormPanel> FormPanel::create(const char *title, std::span<const FormControlDesc> controls) {
    const KhFormPanelService *service = hostServices().formPanels;
    if (service == nullptr || !complete(*service))
        return nullptr;
    // The texts the arrays point at live as long as the panel: a host may keep them.
    std::deque<std::string> texts;
    std::vector<KhXPanelControl> controlArray;
    std::vector<KhXPanelDataDesc> dataArray;
    for (const FormControlDesc &desc : controls) {
        const char *label = texts.emplace_back(desc.label ? desc.label : "").c_str();
        const char *type = texts.emplace_back(desc.controlType ? desc.controlType : "").c_str();
        controlArray.push_back({desc.id, label, type});
        if (const char *dataType = dataTypeOf(type))
            dataArray.push_back({desc.id, label, dataType});
    }
    controlArray.push_back({0, nullptr, nullptr});
    dataArray.push_back({0, nullptr, nullptr});
    KhPanel *panel = service->create(KH_XPANEL_FORM, controlArray.data());
    if (panel == nullptr)
        return nullptr;
    std::unique_ptr<FormPanel> result(new FormPanel(*service, panel));
    FormPanel &self = *result;
    self.texts_ = std::move(texts);  // the strings stay where they are
    for (const FormControlDesc &desc : controls) {
        Control &c = self.controls_[desc.id];
        c.readOnly = desc.readOnly;
        c.value = valueOfData(dataTypeOf(desc.controlType ? desc.controlType : ""));
    }
    service->describe(panel, dataArray.data(), nullptr, nullptr);
    service->setData(panel, 0, &self);
    self.hint({word(KH_XP_LABEL), word(0u), pointer(self.keep(title ? title : "")), word(0u), word(KH_XP_CHANGE_NOTIFY),
               function(&FormPanel::notifyThunk), word(KH_XP_DESTROY_NOTIFY), function(&FormPanel::destroyedThunk),
               word(0u)});
    return result;
}

FormPanel::Value FormPanel::valueOfData(const char *dataType) {
    const std::string_view data = dataType ? dataType : "";
    if (data.empty())
        return Value::None;
    if (data == "string")
        return Value::Text;
    if (data == "integer")
        return Value::Integer;
    if (data == "float3" || data == "distance3" || data == "color")
        return Value::Vector;
    return Value::Number;
}

FormPanel::~FormPanel() {
    if (panel_ == nullptr)
        return;
    // A host that tells of every destruction must not reach this object again.
    service_.setData(panel_, 0, nullptr);
    service_.destroy(panel_);
}

// Only the address is kept, so the listener must outlive the callbacks.
void FormPanel::listen(FormPanelListener &listener) { listener_ = &listener; }

const FormPanel::Control *FormPanel::control(unsigned int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

const char *FormPanel::keep(std::string_view text) { return texts_.emplace_back(text).c_str(); }

unsigned int FormPanel::newGroupId() {
    unsigned int id = kFirstGroupId + nextGroup_++;
    while (controls_.count(id) != 0)
        id = kFirstGroupId + nextGroup_++;
    return id;
}

void FormPanel::hint(std::vector<KhPanelHint> hints) {
    if (panel_ == nullptr)
        return;
    hints.push_back(word(KH_XP_END));
    service_.hint(panel_, 0, hints.data());
}

void FormPanel::sendGroup(unsigned int group, const std::vector<unsigned int> &members) {
    std::vector<KhPanelHint> hints{word(KH_XP_GROUP), word(group)};
    for (unsigned int id : members)
        hints.push_back(word(id));
    hints.push_back(word(0u));
    hint(std::move(hints));
}

void FormPanel::sendTabs(unsigned int tabs, const std::vector<unsigned int> &pages) {
    std::vector<KhPanelHint> hints{word(KH_XP_TABS), word(tabs)};
    for (unsigned int id : pages)
        hints.push_back(word(id));
    hints.push_back(word(0u));
    hint(std::move(hints));
}

void FormPanel::intRange(unsigned int id, int min, int max, int step) {
    hint({word(KH_XP_RANGE), word(id), number(min), number(max), number(step)});
}

void FormPanel::floatRange(unsigned int id, double min, double max, double step) {
    hint({word(KH_XP_RANGE), word(id), number(std::lround(min)), number(std::lround(max)), number(std::lround(step))});
}

void FormPanel::choices(unsigned int id, std::span<const char *const> texts) {
    std::vector<std::string> copies;
    for (const char *text : texts)
        copies.emplace_back(text ? text : "");
    choices(id, copies);
}

void FormPanel::choices(unsigned int id, const std::vector<std::string> &texts) {
    const bool first = choices_.count(id) == 0;
    Choices &entry = choices_[id];
    entry.texts = texts;
    if (!first || panel_ == nullptr)
        return;
    // The host asks for the list whenever it shows the popup, so later changes
    // need no new hint (which the host takes only while the panel is closed).
    service_.setData(panel_, id, &entry);
    hint({word(KH_XP_POPUP_FUNCS), word(id), function(&FormPanel::choiceCountThunk),
          function(&FormPanel::choiceNameThunk)});
}

void FormPanel::fileRequester(unsigned int id, const char *title, const char *filter, int kind) {
    hint({word(KH_XP_REQUESTER_CONFIG), word(id), number(kind), pointer(keep(title ? title : "")),
          pointer(keep(filter ? filter : "")), word(0u)});
}

void FormPanel::tab(const char *name, std::span<const unsigned int> ids) {
    if (tabs_ == 0)
        tabs_ = newGroupId();
    Page &page = pages_.emplace_back();
    page.group = newGroupId();
    page.name = name ? name : "";
    page.members.assign(ids.begin(), ids.end());
    sendGroup(page.group, page.members);
    hint({word(KH_XP_LABEL), word(page.group), pointer(keep(page.name)), word(0u)});
    std::vector<unsigned int> top;
    for (const Page &p : pages_)
        top.push_back(p.group);
    sendTabs(tabs_, top);
}

void FormPanel::subTab(const char *parent, const char *name, std::span<const unsigned int> ids) {
    Page *outer = nullptr;
    for (Page &p : pages_)
        if (p.name == (parent ? parent : ""))
            outer = &p;
    if (outer == nullptr)
        return;
    const bool firstInner = outer->innerTabs == 0;
    if (firstInner)
        outer->innerTabs = newGroupId();
    const unsigned int inner = newGroupId();
    outer->innerPages.push_back(inner);
    // Members before the sets that hold them: the host knows every id it is given.
    sendGroup(inner, std::vector<unsigned int>(ids.begin(), ids.end()));
    hint({word(KH_XP_LABEL), word(inner), pointer(keep(name ? name : "")), word(0u)});
    sendTabs(outer->innerTabs, outer->innerPages);
    if (firstInner) {
        std::vector<unsigned int> members = outer->members;
        members.push_back(outer->innerTabs);
        sendGroup(outer->group, members);
    }
}

void FormPanel::group(const char *name, std::span<const unsigned int> ids) {
    const unsigned int id = newGroupId();
    sendGroup(id, std::vector<unsigned int>(ids.begin(), ids.end()));
    hint({word(KH_XP_LABEL), word(id), pointer(keep(name ? name : "")), word(0u)});
}

void FormPanel::enableWhen(unsigned int source, std::span<const unsigned int> ids, const char *message,
                           std::span<const int> map) {
    const int *kept = map.empty() ? nullptr : maps_.emplace_back(map.begin(), map.end()).data();
    std::vector<KhPanelHint> hints{word(KH_XP_ENABLE), word(source), pointer(keep(message ? message : "")), word(0u),
                                   pointer(kept)};
    for (unsigned int id : ids)
        hints.push_back(word(id));
    hints.push_back(word(0u));
    hint(std::move(hints));
}

void FormPanel::componentLabels(unsigned int id, const char *first, const char *second, const char *third) {
    std::array<const char *, 4> &labels = labelLists_.emplace_back(std::array<const char *, 4>{
        keep(first ? first : ""), keep(second ? second : ""), keep(third ? third : ""), nullptr});
    hint({word(KH_XP_VECTOR_LABELS), word(id), pointer(labels.data())});
}

// ---- values ---------------------------------------------------------------

int FormPanel::getInt(unsigned int id) const {
    const Control *c = control(id);
    const void *value = panel_ && c ? service_.formGet(panel_, id) : nullptr;
    if (value == nullptr)
        return 0;
    switch (c->value) {
    case Value::Integer: return *static_cast<const int *>(value);
    case Value::Number: return static_cast<int>(*static_cast<const double *>(value));
    default: return 0;
    }
}

double FormPanel::getFloat(unsigned int id) const {
    const Control *c = control(id);
    const void *value = panel_ && c ? service_.formGet(panel_, id) : nullptr;
    if (value == nullptr)
        return 0.0;
    switch (c->value) {
    case Value::Integer: return *static_cast<const int *>(value);
    case Value::Number: return *static_cast<const double *>(value);
    default: return 0.0;
    }
}

void FormPanel::getVector(unsigned int id, double value[3]) const {
    value[0] = value[1] = value[2] = 0.0;
    const Control *c = control(id);
    const void *shown = panel_ && c && c->value == Value::Vector ? service_.formGet(panel_, id) : nullptr;
    if (shown != nullptr)
        std::memcpy(value, shown, sizeof(double) * 3);
}

std::string FormPanel::getString(unsigned int id) const {
    const Control *c = control(id);
    const void *value = panel_ && c && c->value == Value::Text ? service_.formGet(panel_, id) : nullptr;
    return value ? std::string(static_cast<const char *>(value)) : std::string();
}

void FormPanel::setValue(unsigned int id, Value kind, const void *value) {
    if (panel_ == nullptr)
        return;
    if (const Control *c = control(id); c && c->readOnly) {
        Held &held = held_[id];
        switch (kind) {
        case Value::Integer: held.integer = *static_cast<const int *>(value); break;
        case Value::Number: held.numbers[0] = *static_cast<const double *>(value); break;
        case Value::Vector: std::memcpy(held.numbers.data(), value, sizeof(double) * 3); break;
        case Value::Text: held.text = static_cast<const char *>(value); break;
        case Value::None: break;
        }
    }
    service_.formSet(panel_, id, const_cast<void *>(value));
}

void FormPanel::setInt(unsigned int id, int value) {
    const Control *c = control(id);
    if (c && c->value == Value::Number) {
        const double number = value;
        setValue(id, Value::Number, &number);
    } else if (c && c->value == Value::Integer) {
        setValue(id, Value::Integer, &value);
    }
}

void FormPanel::setFloat(unsigned int id, double value) {
    const Control *c = control(id);
    if (c && c->value == Value::Integer) {
        const int integer = static_cast<int>(value);
        setValue(id, Value::Integer, &integer);
    } else if (c && c->value == Value::Number) {
        setValue(id, Value::Number, &value);
    }
}

void FormPanel::setVector(unsigned int id, const double value[3]) {
    const Control *c = control(id);
    if (c && c->value == Value::Vector)
        setValue(id, Value::Vector, value);
}

void FormPanel::setString(unsigned int id, std::string_view text) {
    const Control *c = control(id);
    if (c && c->value == Value::Text) {
        const std::string copy(text);
        setValue(id, Value::Text, copy.c_str());
    }
}

bool FormPanel::open() { return panel_ && service_.open(panel_) != 0; }

// ---- the host's callbacks -------------------------------------------------

int FormPanel::notifyThunk(KhPanel *panel, unsigned int controlId, unsigned int valueId, int event) {
    (void)valueId;
    return guarded({"form panel", "changed"}, KH_PANEL_REDRAW_NONE, [&] {
        const KhFormPanelService *service = hostServices().formPanels;
        auto *self = service && panel ? static_cast<FormPanel *>(service->getData(panel, 0)) : nullptr;
        if (self == nullptr || self->panel_ != panel)
            return KH_PANEL_REDRAW_NONE;
        const Control *c = self->control(controlId);
        if (c && c->readOnly) {
            // Put the module's value back: the artist only looks at it.
            Held &held = self->held_[controlId];
            const void *value = c->value == Value::Integer ? static_cast<const void *>(&held.integer)
                                : c->value == Value::Text  ? static_cast<const void *>(held.text.c_str())
                                                           : static_cast<const void *>(held.numbers.data());
            if (c->value != Value::None)
                self->service_.formSet(panel, controlId, const_cast<void *>(value));
            return KH_PANEL_REDRAW_NONE;
        }
        return self->listener_ ? self->listener_->changed(controlId, event) : KH_PANEL_REDRAW_NONE;
    });
}

void FormPanel::destroyedThunk(void *data) {
    guardedVoid({"form panel", "closed"}, [&] {
        auto *self = static_cast<FormPanel *>(data);
        if (self == nullptr)
            return;
        // The host has destroyed its panel; never destroy it again.
        self->panel_ = nullptr;
        if (self->listener_)
            self->listener_->closed();
    });
}

int FormPanel::choiceCountThunk(void *data) {
    return guarded({"form panel", "choice count"}, 0, [&] {
        auto *entry = static_cast<Choices *>(data);
        return entry ? static_cast<int>(entry->texts.size()) : 0;
    });
}

const char *FormPanel::choiceNameThunk(void *data, int index) {
    return guarded({"form panel", "choice name"}, static_cast<const char *>(nullptr), [&]() -> const char * {
        auto *entry = static_cast<Choices *>(data);
        if (entry == nullptr || index < 0 || static_cast<std::size_t>(index) >= entry->texts.size())
            return nullptr;
        return entry->texts[static_cast<std::size_t>(index)].c_str();
    });
}

}  // namespace kestrano::host
