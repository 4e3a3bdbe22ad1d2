#pragma once
// The module's way to the host's envelopes and channel groups ("Animation
// Envelopes", "Channel Info 2"). Every call answers safely (nothing, 0 or
// false) when the host lacks the service or the slot.

#include "hostapi/envelopes.h"

namespace kestrano::host {

/// A new group under `parent` (nullptr: the scene's root), or nullptr.
KhChannelGroup *createChannelGroup(KhChannelGroup *parent, const char *name);
void destroyChannelGroup(KhChannelGroup *group);
/// The group's parent, nullptr for a root group.
KhChannelGroup *channelGroupParent(KhChannelGroup *group);

/// A new envelope of a KH_ENVELOPE_ type in the group; the caller destroys it.
KhEnvelope *createEnvelope(KhChannelGroup *group, const char *name, int type);
void destroyEnvelope(KhEnvelope *envelope);
/// The envelope's value at a time in seconds; 0 when there is no envelope.
double evaluateEnvelope(KhEnvelope *envelope, double time);
/// Replaces the keys of `to` with those of `from`; false when the host refused.
bool copyEnvelope(KhEnvelope *to, KhEnvelope *from);
/// The keys in the host's own saved form; false when the host refused.
bool loadEnvelope(KhEnvelope *envelope, const KhLoadState &state);
bool saveEnvelope(KhEnvelope *envelope, const KhSaveState &state);
/// Opens the host's envelope editor on the envelope.
void editEnvelope(KhChannelGroup *group, KhEnvelope *envelope);

KhEnvelopeKey *createEnvelopeKey(KhEnvelope *envelope, double time, double value);
void destroyEnvelopeKey(KhEnvelope *envelope, KhEnvelopeKey *key);
/// The key after `key` in time order (the first for nullptr), or nullptr.
KhEnvelopeKey *nextEnvelopeKey(KhEnvelope *envelope, KhEnvelopeKey *key);

}  // namespace kestrano::host
