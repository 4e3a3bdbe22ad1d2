#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/states.h"

using namespace kestrano::headless;

namespace {

class EnvelopesTest : public ::testing::Test {
protected:
    Host host;
    KhEnvelopeService &env = *static_cast<KhEnvelopeService *>(host.service(KH_SERVICE_ENVELOPES));
    KhChannelService &channels = *static_cast<KhChannelService *>(host.service(KH_SERVICE_CHANNELS));
    KhItemService &items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
    KhItemId null = host.scene().addObject("Null");
    KhChannelGroup *group = env.createGroup(env.host, items.channelGroup(null), "Voluxa");
    KhEnvelope *playback = env.create(env.host, group, "Playback", KH_ENVELOPE_PERCENT);

    std::vector<std::pair<double, double>> keys(KhEnvelope *envelope) {
        std::vector<std::pair<double, double>> result;
        for (KhEnvelopeKey *key = env.nextKey(env.host, envelope, nullptr); key;
             key = env.nextKey(env.host, envelope, key)) {
            double t = 0, v = 0;
            env.keyValue(env.host, envelope, key, &t, &v);
            result.emplace_back(t, v);
        }
        return result;
    }
};

}  // namespace

TEST_F(EnvelopesTest, EvaluatesLinearlyBetweenKeysAndConstantOutside) {
    EXPECT_EQ(env.evaluate(env.host, playback, 1.0), 0.0);  // no keys
    env.createKey(env.host, playback, 2.0, 10.0);
    EXPECT_EQ(env.evaluate(env.host, playback, -5.0), 10.0);  // one key
    env.createKey(env.host, playback, 0.0, 0.0);
    env.createKey(env.host, playback, 4.0, 0.0);
    struct Case {
        double time, value;
    } cases[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.5, 2.5}, {2.0, 10.0}, {3.0, 5.0}, {4.0, 0.0}, {100.0, 0.0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(env.evaluate(env.host, playback, c.time), c.value) << c.time;
    // Keys come back in time order; a key at an existing time replaces its value.
    env.createKey(env.host, playback, 2.0, 6.0);
    EXPECT_EQ(keys(playback), (std::vector<std::pair<double, double>>{{0, 0}, {2, 6}, {4, 0}}));
    env.destroyKey(env.host, playback, env.nextKey(env.host, playback, nullptr));
    EXPECT_EQ(keys(playback), (std::vector<std::pair<double, double>>{{2, 6}, {4, 0}}));
}

TEST_F(EnvelopesTest, SaveAndLoadRoundTripExactlyAndNeverWriteEnd) {
    env.createKey(env.host, playback, 0.0, 0.0);
    env.createKey(env.host, playback, 1.0 / 3.0, 0.1);
    env.createKey(env.host, playback, 5.0, 1.0);
    LineSaveState saved;
    env.save(env.host, playback, saved.state());
    ASSERT_FALSE(saved.lines().empty());
    for (const std::string &line : saved.lines())
        EXPECT_NE(line, "End");

    // Read back inside a block: the envelope takes exactly its own lines.
    std::vector<std::string> block = saved.lines();
    block.push_back("End");
    LineLoadState load(block);
    KhEnvelope *copy = env.create(env.host, group, "Copy", KH_ENVELOPE_PERCENT);
    ASSERT_TRUE(env.load(env.host, copy, load.state()));
    EXPECT_EQ(keys(copy), keys(playback));
    EXPECT_EQ(load.remaining(), 1u);
}

TEST_F(EnvelopesTest, ADamagedSavedEnvelopeFailsAndKeepsTheKeys) {
    env.createKey(env.host, playback, 1.0, 7.0);
    const std::vector<std::pair<double, double>> before = keys(playback);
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
        LineLoadState load(c.lines);
        EXPECT_FALSE(env.load(env.host, playback, load.state())) << c.label;
        EXPECT_EQ(keys(playback), before) << c.label;
    }
}

TEST_F(EnvelopesTest, CopyReplacesKeysAndEditIsRecorded) {
    KhEnvelope *other = env.create(env.host, group, "Other", KH_ENVELOPE_PERCENT);
    env.createKey(env.host, other, 9.0, 9.0);
    env.createKey(env.host, playback, 1.0, 2.0);
    env.copy(env.host, other, playback);
    EXPECT_EQ(keys(other), (std::vector<std::pair<double, double>>{{1, 2}}));
    env.createKey(env.host, playback, 3.0, 4.0);
    EXPECT_EQ(keys(other).size(), 1u);  // copies, not shared keys

    env.edit(env.host, group, playback);
    EXPECT_EQ(host.envelopes().editorLog(), std::vector<std::string>{"Null/Voluxa/Playback"});
    EXPECT_NE(host.envelopes().print().find("editor opened Null/Voluxa/Playback\n"), std::string::npos);

    EXPECT_STREQ(channels.groupName(channels.host, group), "Voluxa");
    KhChannelGroup *itemGroup = channels.groupParent(channels.host, group);
    EXPECT_EQ(itemGroup, items.channelGroup(null));  // one group per item
    EXPECT_STREQ(channels.groupName(channels.host, itemGroup), "Null");
    EXPECT_EQ(channels.groupParent(channels.host, itemGroup), nullptr);

    // Removing the item takes its groups and envelopes; stale handles are refused.
    ASSERT_TRUE(host.removeItem(null));
    EXPECT_TRUE(host.envelopes().envelopes().empty());
    EXPECT_EQ(env.evaluate(env.host, playback, 1.0), 0.0);
    EXPECT_EQ(env.createKey(env.host, playback, 0.0, 1.0), nullptr);
    env.destroy(env.host, playback);
}
