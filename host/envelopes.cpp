#include "host/envelopes.h"

#include "host/host_services.h"

namespace kestrano::host {
namespace {

const KhEnvelopeService *envelopes() { return hostServices().envelopes; }

}  // namespace

KhChannelGroup *createChannelGroup(KhChannelGroup *parent, const char *name) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->createGroup != nullptr ? e->createGroup(parent, name) : nullptr;
}

void destroyChannelGroup(KhChannelGroup *group) {
    const KhEnvelopeService *e = envelopes();
    if (e != nullptr && e->destroyGroup != nullptr && group != nullptr)
        e->destroyGroup(group);
}

KhChannelGroup *channelGroupParent(KhChannelGroup *group) {
    const KhChannelService *c = hostServices().channels;
    return c != nullptr && c->groupParent != nullptr && group != nullptr ? c->groupParent(group) : nullptr;
}

KhEnvelope *createEnvelope(KhChannelGroup *group, const char *name, int type) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->create != nullptr ? e->create(group, name, type) : nullptr;
}

void destroyEnvelope(KhEnvelope *envelope) {
    const KhEnvelopeService *e = envelopes();
    if (e != nullptr && e->destroy != nullptr && envelope != nullptr)
        e->destroy(envelope);
}

double evaluateEnvelope(KhEnvelope *envelope, double time) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->evaluate != nullptr && envelope != nullptr ? e->evaluate(envelope, time) : 0.0;
}

bool copyEnvelope(KhEnvelope *to, KhEnvelope *from) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->copy != nullptr && to != nullptr && from != nullptr && e->copy(to, from) == nullptr;
}

bool loadEnvelope(KhEnvelope *envelope, const KhLoadState &state) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->load != nullptr && envelope != nullptr && e->load(envelope, &state) == nullptr;
}

bool saveEnvelope(KhEnvelope *envelope, const KhSaveState &state) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->save != nullptr && envelope != nullptr && e->save(envelope, &state) == nullptr;
}

void editEnvelope(KhChannelGroup *group, KhEnvelope *envelope) {
    const KhEnvelopeService *e = envelopes();
    if (e != nullptr && e->edit != nullptr && envelope != nullptr)
        e->edit(group, envelope, 0, nullptr);
}

KhEnvelopeKey *createEnvelopeKey(KhEnvelope *envelope, double time, double value) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->createKey != nullptr && envelope != nullptr ? e->createKey(envelope, time, value)
                                                                          : nullptr;
}

void destroyEnvelopeKey(KhEnvelope *envelope, KhEnvelopeKey *key) {
    const KhEnvelopeService *e = envelopes();
    if (e != nullptr && e->destroyKey != nullptr && envelope != nullptr && key != nullptr)
        e->destroyKey(envelope, key);
}

KhEnvelopeKey *nextEnvelopeKey(KhEnvelope *envelope, KhEnvelopeKey *key) {
    const KhEnvelopeService *e = envelopes();
    return e != nullptr && e->nextKey != nullptr && envelope != nullptr ? e->nextKey(envelope, key) : nullptr;
}

}  // namespace kestrano::host
