/*
 * Checks the headless host's envelope service through the same function tables a module receives.
 * The fixture starts a host with one null item, makes the group "Voluxa" under that item's channel
 * group and puts an envelope without keys in it. The tests add keys through the service and
 * compare them as a time-ordered list of time and value pairs. Others save, load, copy or remove
 * the data and then use stale or made-up handles, which the service has to refuse without
 * following them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/states.h"

using namespace kestrano::headless;

namespace {

class EnvelopesTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and each one below uses those above
    // it: host, services, item, group, envelope. Changing the order would use a member before it
    // exists.
    Host host;
    KhEnvelopeService &env = *static_cast<KhEnvelopeService *>(host.service(KH_SERVICE_ENVELOPES));
    KhChannelService &channels = *static_cast<KhChannelService *>(host.service(KH_SERVICE_CHANNELS));
    KhItemService &items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
    KhItemId null = host.scene().addObject("Null");
    KhChannelGroup *group = env.createGroup(items.channelGroup(null), "Voluxa");
    KhEnvelope *playback = env.create(group, "Playback", KH_ENVELOPE_PERCENT);

    // Takes a snapshot by walking from the first key, which nextKey returns for a null key, until
    // it returns null. The result holds copies, so it can be compared after the envelope has
    // changed.
    std::vector<std::pair<double, double>> keys(KhEnvelope *envelope) {
        std::vector<std::pair<double, double>> result;
        for (KhEnvelopeKey *key = env.nextKey(envelope, nullptr); key; key = env.nextKey(envelope, key)) {
            double t = 0, v = 0;
            EXPECT_TRUE(env.keyGet(envelope, key, KH_KEY_TIME, &t));
            EXPECT_TRUE(env.keyGet(envelope, key, KH_KEY_VALUE, &v));
            result.emplace_back(t, v);
        }
        return result;
    }
};

}  // namespace

TEST_F(EnvelopesTest, EvaluatesLinearlyBetweenKeysAndConstantOutside) {
    EXPECT_EQ(env.evaluate(playback, 1.0), 0.0);  // no keys
    env.createKey(playback, 2.0, 10.0);
    EXPECT_EQ(env.evaluate(playback, -5.0), 10.0);  // one key
    // Keys are added at 2, then 0, then 4, so the ordered walk below cannot pass on insertion
    // order alone.
    env.createKey(playback, 0.0, 0.0);
    env.createKey(playback, 4.0, 0.0);
    // Time 0.5 lies a quarter of the way from (0, 0) to (2, 10), giving 2.5, and time 3 lies
    // halfway down to (4, 0), giving 5. Times -1 and 100 take the value of the nearest end key.
    struct Case {
        double time, value;
    } cases[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.5, 2.5}, {2.0, 10.0}, {3.0, 5.0}, {4.0, 0.0}, {100.0, 0.0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(env.evaluate(playback, c.time), c.value) << c.time;
    // Keys come back in time order; a key at an existing time replaces its value.
    env.createKey(playback, 2.0, 6.0);
    EXPECT_EQ(keys(playback), (std::vector<std::pair<double, double>>{{0, 0}, {2, 6}, {4, 0}}));
    env.destroyKey(playback, env.nextKey(playback, nullptr));
    EXPECT_EQ(keys(playback), (std::vector<std::pair<double, double>>{{2, 6}, {4, 0}}));
}

TEST_F(EnvelopesTest, SaveAndLoadRoundTripExactlyAndNeverWriteEnd) {
    env.createKey(playback, 0.0, 0.0);
    // Neither 1/3 nor 0.1 is exact in binary, so a save with too few digits would fail the exact
    // comparison below.
    env.createKey(playback, 1.0 / 3.0, 0.1);
    env.createKey(playback, 5.0, 1.0);
    LineSaveState saved;
    env.save(playback, saved.state());
    ASSERT_FALSE(saved.lines().empty());
    // An "End" among the envelope's lines would close the enclosing block too early.
    for (const std::string &line : saved.lines())
        EXPECT_NE(line, "End");

    // Read back inside a block: the envelope takes exactly its own lines.
    std::vector<std::string> block = saved.lines();
    block.push_back("End");
    LineLoadState load(block);
    KhEnvelope *copy = env.create(group, "Copy", KH_ENVELOPE_PERCENT);
    ASSERT_EQ(env.load(copy, load.state()), nullptr);
    EXPECT_EQ(keys(copy), keys(playback));
    // The one line left is the block's own "End": load has to stop right after the envelope's
    // closing line.
    EXPECT_EQ(load.remaining(), 1u);
}

TEST_F(EnvelopesTest, ADamagedSavedEnvelopeFailsAndKeepsTheKeys) {
    env.createKey(playback, 1.0, 7.0);
    const std::vector<std::pair<double, double>> before = keys(playback);
    // Each case fails at a different point, some of them after a good key line has been read. Load
    // therefore must not touch the existing keys until the whole envelope has proved valid. The
    // 600 digits also exceed the range of a double.
    struct Case {
        const char *label;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing left", {}},
        {"End in place of the envelope", {"End"}},
        {"count not a number", {"{ envelope x", "}"}},
        {"negative count", {"{ envelope -1", "}"}},
        {"huge count", {"{ envelope 99999999999", "}"}},
        {"fewer keys than counted", {"{ envelope 2", "  key 0 1", "}"}},
        {"garbage key", {"{ envelope 1", "  key 0 one", "}"}},
        {"not finite", {"{ envelope 1", "  key nan 1", "}"}},
        {"no closing line", {"{ envelope 1", "  key 0 1"}},
        {"a 600-character key line", {"{ envelope 1", "  key 0 " + std::string(600, '1'), "}"}},
    };
    for (const Case &c : cases) {
        // A new state starts each case at its first line. The envelope is shared, so keys damaged
        // by one case would show in the later ones too.
        LineLoadState load(c.lines);
        EXPECT_NE(env.load(playback, load.state()), nullptr) << c.label;
        EXPECT_EQ(keys(playback), before) << c.label;
    }
}

TEST_F(EnvelopesTest, CopyReplacesKeysAndEditIsRecorded) {
    KhEnvelope *other = env.create(group, "Other", KH_ENVELOPE_PERCENT);
    env.createKey(other, 9.0, 9.0);
    env.createKey(playback, 1.0, 2.0);
    // The destination comes first. Its own key at 9 is replaced, not merged with the copied one.
    EXPECT_EQ(env.copy(other, playback), nullptr);
    EXPECT_EQ(keys(other), (std::vector<std::pair<double, double>>{{1, 2}}));
    env.createKey(playback, 3.0, 4.0);
    EXPECT_EQ(keys(other).size(), 1u);  // copies, not shared keys

    EXPECT_EQ(env.edit(group, playback, 0, nullptr), 1);
    // The log names the envelope by its path: item, group, envelope.
    EXPECT_EQ(host.envelopes().editorLog(), std::vector<std::string>{"Null/Voluxa/Playback"});
    EXPECT_NE(host.envelopes().print().find("editor opened Null/Voluxa/Playback\n"), std::string::npos);

    EXPECT_STREQ(channels.groupName(group), "Voluxa");
    KhChannelGroup *itemGroup = channels.groupParent(group);
    EXPECT_EQ(itemGroup, items.channelGroup(null));  // one group per item
    EXPECT_STREQ(channels.groupName(itemGroup), "Null");
    EXPECT_EQ(channels.groupParent(itemGroup), nullptr);

    // Removing the item takes its groups and envelopes; stale handles are refused.
    ASSERT_TRUE(host.removeItem(null));
    EXPECT_TRUE(host.envelopes().envelopes().empty());
    // The handles now refer to removed data. Evaluation answers 0, as for an envelope without
    // keys, creating a key gives null, and destroy just has to return.
    EXPECT_EQ(env.evaluate(playback, 1.0), 0.0);
    EXPECT_EQ(env.createKey(playback, 0.0, 1.0), nullptr);
    env.destroy(playback);
}

TEST_F(EnvelopesTest, KeysAreWalkedBothWaysFoundByTimeAndMovedInOrder) {
    KhEnvelopeKey *first = env.createKey(playback, 1.0, 10.0);
    KhEnvelopeKey *second = env.createKey(playback, 2.0, 20.0);
    KhEnvelopeKey *third = env.createKey(playback, 3.0, 30.0);
    // With a null key the backward walk starts at the last key, mirroring nextKey.
    EXPECT_EQ(env.previousKey(playback, nullptr), third);
    EXPECT_EQ(env.previousKey(playback, second), first);
    EXPECT_EQ(env.previousKey(playback, first), nullptr);
    EXPECT_EQ(env.findKey(playback, 2.0), second);
    EXPECT_EQ(env.findKey(playback, 2.5), nullptr);

    // Moving a key keeps the keys in time order; it may not land on another's time.
    double later = 4.0;
    // The handle follows its key: first now stands last, at time 4, and is used again below.
    EXPECT_EQ(env.keySet(playback, first, KH_KEY_TIME, &later), 1);
    EXPECT_EQ(keys(playback), (std::vector<std::pair<double, double>>{{2, 20}, {3, 30}, {4, 10}}));
    double taken = 3.0;
    // createKey would replace the value at a taken time, but a move to one is refused and the key
    // stays at 4.
    EXPECT_EQ(env.keySet(playback, first, KH_KEY_TIME, &taken), 0);
    double value = -1.0;
    EXPECT_EQ(env.keySet(playback, second, KH_KEY_VALUE, &value), 1);
    EXPECT_DOUBLE_EQ(env.evaluate(playback, 2.0), -1.0);
    EXPECT_EQ(env.keyGet(playback, second, KH_KEY_BIAS, &value), 0) << "a tag this host does not keep";

    // Stale and foreign handles are refused without a write.
    int junk = 0;
    // The address of a local int is no handle the host gave out. The host has to compare it with
    // the handles it knows, since reading a key through it would run past the int.
    auto *stray = reinterpret_cast<KhEnvelopeKey *>(&junk);
    double untouched = 7.0;
    EXPECT_EQ(env.keyGet(playback, stray, KH_KEY_VALUE, &untouched), 0);
    EXPECT_EQ(untouched, 7.0);
    EXPECT_EQ(env.keyGet(reinterpret_cast<KhEnvelope *>(&junk), second, KH_KEY_VALUE, &untouched), 0);
    EXPECT_EQ(untouched, 7.0);
    EXPECT_NE(env.copy(reinterpret_cast<KhEnvelope *>(&junk), playback), nullptr);
}

TEST_F(EnvelopesTest, GroupsAreWalkedUnderTheirParent) {
    KhChannelGroup *itemGroup = items.channelGroup(null);
    KhChannelGroup *second = env.createGroup(itemGroup, "Second");
    std::vector<std::string> names;
    // The limit of ten names ends the test even if the walk should fail to reach null.
    for (KhChannelGroup *g = channels.nextGroup(itemGroup, nullptr); g && names.size() < 10;
         g = channels.nextGroup(itemGroup, g))
        names.push_back(channels.groupName(g));
    EXPECT_EQ(names, (std::vector<std::string>{"Voluxa", "Second"}));
    EXPECT_EQ(channels.nextGroup(itemGroup, second), nullptr);
    int junk = 0;
    EXPECT_EQ(channels.nextGroup(reinterpret_cast<KhChannelGroup *>(&junk), nullptr), nullptr);
    EXPECT_EQ(env.createGroup(reinterpret_cast<KhChannelGroup *>(&junk), "Lost"), nullptr);
}
