// "Animation Envelopes" and "Channel Info 2": channel groups, and envelopes
// with keys that the host evaluates, saves, loads, copies and lets the artist edit.
#ifndef KESTRANO_HEADLESS_ENVELOPES_H
#define KESTRANO_HEADLESS_ENVELOPES_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/envelopes.h"
#include "hostapi/scene.h"

namespace kestrano::headless {

struct ChannelGroupModel {
    std::string name;
    ChannelGroupModel *parent = nullptr;
    /// The item whose own group this is, or KH_NO_ITEM.
    KhItemId item = KH_NO_ITEM;
};

struct EnvelopeKeyModel {
    double time = 0.0;
    double value = 0.0;
};

struct EnvelopeModel {
    std::string name;
    ChannelGroupModel *group = nullptr;
    int type = KH_ENVELOPE_PERCENT;
    /// In time order, at most one key per time.
    std::vector<std::unique_ptr<EnvelopeKeyModel>> keys;

    /// 0 without keys, linear between keys, constant outside them.
    double evaluate(double time) const;
};

/// Every group and envelope. Handles from the module are looked up before
/// use; an unknown one is ignored (evaluate gives 0, load fails). The service
/// calls answer for the group made last of those alive (each made and
/// destroyed in nested order; a Host makes its own), or safely for none.
///
/// Saved form, lines that never read as a block's "End":
///   `{ envelope KEYS`, then KEYS lines `key TIME VALUE` (shortest exact
///   decimal), then `}`.
struct EnvelopesCalls;

class Envelopes {
public:
    /// No envelope loads more keys than this.
    static constexpr long kMaxKeys = 100000;

    Envelopes();
    ~Envelopes();
    Envelopes(const Envelopes &) = delete;
    Envelopes &operator=(const Envelopes &) = delete;

    /// The group the service calls answer for, or nullptr.
    static Envelopes *current() { return current_; }

    KhEnvelopeService *service() { return &service_; }
    KhChannelService *channelService() { return &channels_; }

    /// A new group under `parent` (nullptr: a root); nullptr for an unknown parent.
    KhChannelGroup *createGroup(KhChannelGroup *parent, const std::string &name);
    /// Destroys the group, the groups under it and their envelopes.
    void destroyGroup(KhChannelGroup *handle);

    /// The item's own group (made on first use, named after the item).
    KhChannelGroup *itemGroup(KhItemId item, const std::string &name);
    /// Destroys the item's group, the groups under it and their envelopes.
    void removeItem(KhItemId item);
    /// Destroys every group and envelope.
    void clear();

    const std::vector<std::unique_ptr<ChannelGroupModel>> &groups() const { return groups_; }
    const std::vector<std::unique_ptr<EnvelopeModel>> &envelopes() const { return envelopes_; }
    /// "GROUP/.../NAME" per time the envelope editor was opened, in order.
    const std::vector<std::string> &editorLog() const { return editorLog_; }
    /// The group's path from its root, names joined by '/'.
    static std::string path(const ChannelGroupModel *group);

    /// Lines of the saved form for the keys.
    static std::vector<std::string> saveLines(const EnvelopeModel &envelope);
    /// Every envelope with its keys, then the editor log.
    std::string print() const;

    ChannelGroupModel *group(KhChannelGroup *handle) const;
    EnvelopeModel *envelope(KhEnvelope *handle) const;

private:
    friend struct EnvelopesCalls;
    void destroyGroup(ChannelGroupModel *group);

    std::vector<std::unique_ptr<ChannelGroupModel>> groups_;
    std::vector<std::unique_ptr<EnvelopeModel>> envelopes_;
    std::vector<std::string> editorLog_;
    KhEnvelopeService service_{};
    KhChannelService channels_{};
    Envelopes *previous_ = nullptr;
    static inline Envelopes *current_ = nullptr;
};

}  // namespace kestrano::headless

#endif
