/*
 * Keeps channel groups, envelopes and their keys in memory and offers them to C callers through
 * two tables of function pointers. The constructor makes its object the current one and fills the
 * tables with the functions of EnvelopesCalls; these find the current object and search its lists
 * for the handle, which is the address of the model itself. Envelopes point to groups and groups
 * to parents without owning them, so destruction works from the children up. Keys stay sorted with
 * distinct times, which insertKey and keySet uphold and evaluate relies on.
 */
#include "headless/envelopes.h"
#include "headless/text_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "hostapi/states.h"

namespace kestrano::headless {

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 gives "0.1" and a saved key loses nothing. The result is not zero-terminated, hence the
// string built from both ends.
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Takes the next blank-separated word off `text` as a finite number.
template <typename T>
bool take(std::string_view &text, T &value) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to end at a blank or at the end of the text, so "12x" is refused. The end is
    // tested first so that *end is not read past the text.
    if (error != std::errc() || (end != text.data() + text.size() && !isBlank(*end)))
        return false;
    // from_chars also accepts "inf" and "nan", which would upset the time order of keys. Integers
    // have no such values and skip the test.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    // The word is dropped only on success. After a failure the text has lost its leading blanks at
    // most, but value may already have been written.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool onlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads one line of at most KH_LOAD_STRING_MAX - 1 characters; false at the end.
bool readLine(const KhLoadState *state, std::string &line) {
    char buffer[KH_LOAD_STRING_MAX];
    int length = state->read(state->data, buffer, static_cast<int>(sizeof buffer));
    // Only a negative length means the end; a length of 0 is an empty line.
    if (length < 0)
        return false;
    // The cap keeps assign inside the buffer should the reader report more than fits.
    line.assign(buffer, static_cast<std::size_t>(std::min(length, KH_LOAD_STRING_MAX - 1)));
    return true;
}

// Keys in time order; a key at the time of another replaces its value.
EnvelopeKeyModel *insertKey(EnvelopeModel &envelope, double time, double value) {
    // Finds the first key that is not earlier than time. With keys at 0, 1 and 2, a new key at 1.5
    // goes in before 2, while one at 1 lands on the existing key and replaces its value.
    auto at = std::lower_bound(envelope.keys.begin(), envelope.keys.end(), time,
                               [](const auto &key, double t) { return key->time < t; });
    if (at != envelope.keys.end() && (*at)->time == time) {
        (*at)->value = value;
        // The key object stays the same, so a handle given out for it earlier remains valid.
        return at->get();
    }
    auto key = std::make_unique<EnvelopeKeyModel>();
    key->time = time;
    key->value = value;
    // The vector holds pointers, so an insertion moves those and not the keys, and the handles of
    // other keys stay good.
    return envelope.keys.insert(at, std::move(key))->get();
}

// Parses a whole saved envelope; false (and `keys` unusable) for anything else.
bool parseSaved(const KhLoadState *state, std::vector<std::pair<double, double>> &keys) {
    std::string line;
    if (!readLine(state, line))
        return false;
    std::string_view head = line;
    if (!startsWith(head, "{ envelope "))
        return false;
    // 11 is the length of "{ envelope ", as 4 below is that of "key "; each has to change with its
    // prefix.
    head.remove_prefix(11);
    long count = 0;
    // The count is bounded before the loop, so a damaged header cannot ask for an endless run of
    // keys.
    if (!take(head, count) || !onlyBlanks(head) || count < 0 || count > Envelopes::kMaxKeys)
        return false;
    for (long i = 0; i < count; ++i) {
        if (!readLine(state, line))
            return false;
        std::string_view text = line;
        // saveLines indents key lines by two blanks, so leading blanks are skipped here. The
        // header and the closing brace have to start at the first character.
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        if (!startsWith(text, "key "))
            return false;
        text.remove_prefix(4);
        double time = 0.0, value = 0.0;
        if (!take(text, time) || !take(text, value) || !onlyBlanks(text))
            return false;
        // Order and repeated times are not checked here; load sorts that out when it inserts the
        // keys.
        keys.emplace_back(time, value);
    }
    // Exactly count key lines have to come before the brace: one more or one fewer fails the whole
    // form.
    return readLine(state, line) && line == "}";
}

}  // namespace

double EnvelopeModel::evaluate(double time) const {
    if (keys.empty())
        return 0.0;
    // The two end tests hold the first and last values outside the keys, and also settle an
    // envelope with a single key.
    if (time <= keys.front()->time)
        return keys.front()->value;
    if (time >= keys.back()->time)
        return keys.back()->value;
    // For a time strictly between the first and last keys, this finds the first later key, which
    // has one before it. Distinct times keep the divisor above zero. With keys (0, 10) and (4,
    // 30), time 1 gives 10 + 20 * 1 / 4 = 15.
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const auto &key) { return t < key->time; });
    const EnvelopeKeyModel &b = **after;
    const EnvelopeKeyModel &a = **(after - 1);
    return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
}

// The C calls of Envelopes's service records, each a named function that
// answers for the current group of envelopes.
struct EnvelopesCalls {
    static EnvelopeModel *find(KhEnvelope *handle) {
        Envelopes *envelopes = Envelopes::current();
        return envelopes ? envelopes->envelope(handle) : nullptr;
    }
    // Compares addresses without reading through the handle, so a key of another envelope, or one
    // already destroyed, is not followed.
    static EnvelopeKeyModel *findKey(EnvelopeModel &envelope, KhEnvelopeKey *key) {
        for (const auto &owned : envelope.keys)
            if (reinterpret_cast<KhEnvelopeKey *>(owned.get()) == key)
                return owned.get();
        return nullptr;
    }
    static KhEnvelopeKey *asHandle(EnvelopeKeyModel *key) { return reinterpret_cast<KhEnvelopeKey *>(key); }

    static KhEnvelope *create(KhChannelGroup *handle, const char *name, int type) {
        Envelopes *envelopes = Envelopes::current();
        ChannelGroupModel *group = envelopes ? envelopes->group(handle) : nullptr;
        // A null handle asks for an envelope outside any group, which is allowed; a handle that is
        // given but unknown fails.
        if (!envelopes || (handle && !group))
            return nullptr;
        auto envelope = std::make_unique<EnvelopeModel>();
        envelope->name = name ? name : "";
        envelope->group = group;
        envelope->type = type;
        envelopes->envelopes_.push_back(std::move(envelope));
        // The handle is the address of the heap object, which stays put when the vector grows.
        return reinterpret_cast<KhEnvelope *>(envelopes->envelopes_.back().get());
    }

    static void destroy(KhEnvelope *handle) {
        EnvelopeModel *envelope = find(handle);
        // A found envelope proves that there is a current object, so current() needs no second
        // test.
        if (envelope)
            std::erase_if(Envelopes::current()->envelopes_,
                          [envelope](const auto &owned) { return owned.get() == envelope; });
    }

    static KhChannelGroup *createGroup(KhChannelGroup *parent, const char *name) {
        Envelopes *envelopes = Envelopes::current();
        return envelopes ? envelopes->createGroup(parent, name ? name : "") : nullptr;
    }

    static void destroyGroup(KhChannelGroup *handle) {
        if (Envelopes *envelopes = Envelopes::current())
            envelopes->destroyGroup(handle);
    }

    static const char *copy(KhEnvelope *to, KhEnvelope *from) {
        EnvelopeModel *target = find(to);
        EnvelopeModel *source = find(from);
        if (!target || !source)
            return "No such envelope.";
        // Copying an envelope onto itself has to stop here, since clearing the target would empty
        // the source too.
        if (target == source)
            return nullptr;
        target->keys.clear();
        // Each key is cloned, so the two envelopes can be edited apart. Handles to the target's
        // former keys are no longer valid.
        for (const auto &key : source->keys)
            target->keys.push_back(std::make_unique<EnvelopeKeyModel>(*key));
        return nullptr;
    }

    static const char *load(KhEnvelope *handle, const KhLoadState *state) {
        EnvelopeModel *envelope = find(handle);
        if (!envelope || !state || !state->read)
            return "No such envelope.";
        // The keys change only when the whole saved form reads.
        std::vector<std::pair<double, double>> keys;
        if (!parseSaved(state, keys))
            return "The saved envelope does not read.";
        envelope->keys.clear();
        // Going through insertKey restores the order and merges equal times: saved keys "1 5" and
        // "1 7" leave one key at time 1 with value 7.
        for (const auto &[time, value] : keys)
            insertKey(*envelope, time, value);
        return nullptr;
    }

    static const char *save(KhEnvelope *handle, const KhSaveState *state) {
        EnvelopeModel *envelope = find(handle);
        if (!envelope || !state || !state->write)
            return "No such envelope.";
        // The length passed on does not count the terminating zero.
        for (const std::string &line : Envelopes::saveLines(*envelope))
            state->write(state->data, line.c_str(), static_cast<int>(line.size()));
        return nullptr;
    }

    static double evaluate(KhEnvelope *handle, double time) {
        EnvelopeModel *envelope = find(handle);
        return envelope ? envelope->evaluate(time) : 0.0;
    }

    // Opens no window: it logs the path of the envelope and reports success. A known group passed
    // in takes the place of the envelope's own group in that path; a null or unknown one falls
    // back to it.
    static int edit(KhChannelGroup *groupHandle, KhEnvelope *handle, int, void *) {
        Envelopes *envelopes = Envelopes::current();
        EnvelopeModel *envelope = find(handle);
        if (!envelope)
            return 0;
        ChannelGroupModel *group = envelopes->group(groupHandle);
        std::string where = Envelopes::path(group ? group : envelope->group);
        envelopes->editorLog_.push_back((where.empty() ? "" : where + "/") + envelope->name);
        return 1;
    }

    static KhEnvelopeKey *createKey(KhEnvelope *handle, double time, double value) {
        EnvelopeModel *envelope = find(handle);
        // A time of NaN compares false with everything and would break the sorted order that the
        // searches depend on.
        if (!envelope || !std::isfinite(time))
            return nullptr;
        return asHandle(insertKey(*envelope, time, value));
    }

    static void destroyKey(KhEnvelope *handle, KhEnvelopeKey *key) {
        if (EnvelopeModel *envelope = find(handle))
            std::erase_if(envelope->keys,
                          [key](const auto &owned) { return reinterpret_cast<KhEnvelopeKey *>(owned.get()) == key; });
    }

    static KhEnvelopeKey *findKeyAt(KhEnvelope *handle, double time) {
        EnvelopeModel *envelope = find(handle);
        if (!envelope)
            return nullptr;
        // Times are compared exactly, with no tolerance, by the same rule that insertKey uses for
        // a duplicate.
        for (const auto &owned : envelope->keys)
            if (owned->time == time)
                return asHandle(owned.get());
        return nullptr;
    }

    static KhEnvelopeKey *nextKey(KhEnvelope *handle, KhEnvelopeKey *key) {
        EnvelopeModel *envelope = find(handle);
        if (!envelope || envelope->keys.empty())
            return nullptr;
        // A null key starts the walk at the first key. The last key and an unknown one both give
        // nullptr, which ends it.
        if (!key)
            return asHandle(envelope->keys.front().get());
        for (std::size_t i = 0; i + 1 < envelope->keys.size(); ++i)
            if (asHandle(envelope->keys[i].get()) == key)
                return asHandle(envelope->keys[i + 1].get());
        return nullptr;
    }

    static KhEnvelopeKey *previousKey(KhEnvelope *handle, KhEnvelopeKey *key) {
        EnvelopeModel *envelope = find(handle);
        if (!envelope || envelope->keys.empty())
            return nullptr;
        // The mirror of nextKey: a null key starts at the last one, and the first key ends the
        // walk.
        if (!key)
            return asHandle(envelope->keys.back().get());
        for (std::size_t i = 1; i < envelope->keys.size(); ++i)
            if (asHandle(envelope->keys[i].get()) == key)
                return asHandle(envelope->keys[i - 1].get());
        return nullptr;
    }

    // For both tags value has to point to a double. A return of 0 means that nothing was written.
    static int keyGet(KhEnvelope *handle, KhEnvelopeKey *keyHandle, int tag, void *value) {
        EnvelopeModel *envelope = find(handle);
        EnvelopeKeyModel *key = envelope ? findKey(*envelope, keyHandle) : nullptr;
        if (!key || !value || (tag != KH_KEY_TIME && tag != KH_KEY_VALUE))
            return 0;
        *static_cast<double *>(value) = tag == KH_KEY_TIME ? key->time : key->value;
        return 1;
    }

    static int keySet(KhEnvelope *handle, KhEnvelopeKey *keyHandle, int tag, void *value) {
        EnvelopeModel *envelope = find(handle);
        EnvelopeKeyModel *key = envelope ? findKey(*envelope, keyHandle) : nullptr;
        if (!key || !value || (tag != KH_KEY_TIME && tag != KH_KEY_VALUE))
            return 0;
        const double given = *static_cast<const double *>(value);
        if (tag == KH_KEY_VALUE) {
            key->value = given;
            return 1;
        }
        // A key moved onto another's time would make two keys at one time.
        if (!std::isfinite(given) || (given != key->time && findKeyAt(handle, given)))
            return 0;
        key->time = given;
        // Sorting moves the owning pointers and not the keys, so the caller's handle still names
        // the same key.
        std::stable_sort(envelope->keys.begin(), envelope->keys.end(),
                         [](const auto &a, const auto &b) { return a->time < b->time; });
        return 1;
    }

    static KhChannelGroup *nextGroup(KhChannelGroup *parentHandle, KhChannelGroup *after) {
        Envelopes *envelopes = Envelopes::current();
        if (!envelopes)
            return nullptr;
        ChannelGroupModel *parent = envelopes->group(parentHandle);
        if (parentHandle && !parent)
            return nullptr;
        // Set from the start when after is null, so the first child is returned. Otherwise it
        // turns true on reaching after, and the next child of the same parent is returned. A null
        // parent walks the root groups, and an after from elsewhere gives nullptr.
        bool passed = after == nullptr;
        for (const auto &group : envelopes->groups_) {
            if (group->parent != parent)
                continue;
            auto *handle = reinterpret_cast<KhChannelGroup *>(group.get());
            if (passed)
                return handle;
            passed = handle == after;
        }
        return nullptr;
    }

    static const char *groupName(KhChannelGroup *handle) {
        Envelopes *envelopes = Envelopes::current();
        ChannelGroupModel *group = envelopes ? envelopes->group(handle) : nullptr;
        // The text belongs to the group, so the pointer is good only as long as the group lives.
        return group ? group->name.c_str() : "";
    }

    static KhChannelGroup *groupParent(KhChannelGroup *handle) {
        Envelopes *envelopes = Envelopes::current();
        ChannelGroupModel *group = envelopes ? envelopes->group(handle) : nullptr;
        // A root group and an unknown handle both give nullptr.
        return group ? reinterpret_cast<KhChannelGroup *>(group->parent) : nullptr;
    }
};

// previous_ takes the old current object before the body replaces it, so that the destructor can
// put it back.
Envelopes::Envelopes() : previous_(current_) {
    current_ = this;
    service_.create = EnvelopesCalls::create;
    service_.destroy = EnvelopesCalls::destroy;
    service_.createGroup = EnvelopesCalls::createGroup;
    service_.destroyGroup = EnvelopesCalls::destroyGroup;
    service_.copy = EnvelopesCalls::copy;
    service_.load = EnvelopesCalls::load;
    service_.save = EnvelopesCalls::save;
    service_.evaluate = EnvelopesCalls::evaluate;
    service_.edit = EnvelopesCalls::edit;
    service_.createKey = EnvelopesCalls::createKey;
    service_.destroyKey = EnvelopesCalls::destroyKey;
    service_.findKey = EnvelopesCalls::findKeyAt;
    service_.nextKey = EnvelopesCalls::nextKey;
    service_.previousKey = EnvelopesCalls::previousKey;
    service_.keySet = EnvelopesCalls::keySet;
    service_.keyGet = EnvelopesCalls::keyGet;

    channels_.nextGroup = EnvelopesCalls::nextGroup;
    channels_.groupName = EnvelopesCalls::groupName;
    channels_.groupParent = EnvelopesCalls::groupParent;
}

Envelopes::~Envelopes() {
    // Only the current object restores its predecessor, which is why nested objects have to be
    // destroyed in reverse order.
    if (current_ == this)
        current_ = previous_;
}

KhChannelGroup *Envelopes::createGroup(KhChannelGroup *parent, const std::string &name) {
    ChannelGroupModel *parentGroup = group(parent);
    // A null parent makes a root, while an unknown one must not quietly become a root.
    if (parent && !parentGroup)
        return nullptr;
    auto made = std::make_unique<ChannelGroupModel>();
    made->name = name;
    made->parent = parentGroup;
    groups_.push_back(std::move(made));
    return reinterpret_cast<KhChannelGroup *>(groups_.back().get());
}

void Envelopes::destroyGroup(KhChannelGroup *handle) {
    if (ChannelGroupModel *found = group(handle))
        destroyGroup(found);
}

// A linear search by address. Null matches no owned group and gives nullptr, so callers have to
// tell "no group" from "unknown group" by the handle itself.
ChannelGroupModel *Envelopes::group(KhChannelGroup *handle) const {
    for (const auto &group : groups_)
        if (reinterpret_cast<KhChannelGroup *>(group.get()) == handle)
            return group.get();
    return nullptr;
}

EnvelopeModel *Envelopes::envelope(KhEnvelope *handle) const {
    for (const auto &envelope : envelopes_)
        if (reinterpret_cast<KhEnvelope *>(envelope.get()) == handle)
            return envelope.get();
    return nullptr;
}

KhChannelGroup *Envelopes::itemGroup(KhItemId item, const std::string &name) {
    // The name counts only when the group is made; a later call with another name returns the
    // existing group unchanged.
    for (const auto &group : groups_)
        if (group->item == item)
            return reinterpret_cast<KhChannelGroup *>(group.get());
    auto group = std::make_unique<ChannelGroupModel>();
    group->name = name;
    group->item = item;
    groups_.push_back(std::move(group));
    return reinterpret_cast<KhChannelGroup *>(groups_.back().get());
}

void Envelopes::destroyGroup(ChannelGroupModel *group) {
    // Children first, so that no group or envelope keeps a dangling parent.
    std::vector<ChannelGroupModel *> children;
    // The direct children are collected first because the recursive calls erase from groups_,
    // which would invalidate a loop over it. Deeper levels are left to the recursion.
    for (const auto &child : groups_)
        if (child->parent == group)
            children.push_back(child.get());
    for (ChannelGroupModel *child : children)
        destroyGroup(child);
    // Envelopes go while the group still exists; the group itself is freed last.
    std::erase_if(envelopes_, [group](const auto &envelope) { return envelope->group == group; });
    std::erase_if(groups_, [group](const auto &owned) { return owned.get() == group; });
}

void Envelopes::removeItem(KhItemId item) {
    for (const auto &group : groups_)
        if (group->item == item) {
            // The loop has to end right after this, since destroyGroup erases from the vector
            // being walked.
            destroyGroup(group.get());
            return;
        }
}

// The editor log is kept: it records what was opened, not what still exists.
void Envelopes::clear() {
    envelopes_.clear();
    groups_.clear();
}

// Walks from the group up and puts each parent in front: for Arm under Rig, out is "Arm" and then
// "Rig/Arm". A null group gives an empty path.
std::string Envelopes::path(const ChannelGroupModel *group) {
    std::string out;
    // Groups cannot form a cycle, but a bound keeps a walk finite regardless.
    for (int depth = 0; group && depth < 1000; group = group->parent, ++depth)
        out = group->name + (out.empty() ? "" : "/" + out);
    return out;
}

// The form has to match what parseSaved accepts. One key at 0.5 with value 20 gives "{ envelope
// 1", "  key 0.5 20" and "}".
std::vector<std::string> Envelopes::saveLines(const EnvelopeModel &envelope) {
    std::vector<std::string> lines;
    lines.push_back("{ envelope " + std::to_string(envelope.keys.size()));
    for (const auto &key : envelope.keys)
        lines.push_back("  key " + number(key->time) + " " + number(key->value));
    lines.push_back("}");
    return lines;
}

// Lists envelopes in the order they were made. A group without envelopes of its own or below it
// does not show up.
std::string Envelopes::print() const {
    std::string out;
    for (const auto &envelope : envelopes_) {
        std::string where = path(envelope->group);
        out += "envelope " + (where.empty() ? "" : where + "/") + envelope->name + " type " +
               std::to_string(envelope->type) + " keys " + std::to_string(envelope->keys.size()) + "\n";
        for (const auto &key : envelope->keys)
            out += "  key " + number(key->time) + " " + number(key->value) + "\n";
    }
    for (const std::string &opened : editorLog_)
        out += "editor opened " + opened + "\n";
    return out;
}

}  // namespace kestrano::headless
