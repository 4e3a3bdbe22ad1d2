/*
 * Checks the vectors that the host's item service returns for items in a scene, first for one
 * rotated object and then for a child under a moved and turned parent. Both tests build the scene
 * through the host and read the results back through the service's C interface into plain arrays
 * of three doubles. The second also covers an item number that is not in the scene and a loop of
 * parents.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "headless/host.h"
#include "headless/item_numbers.h"

using namespace kestrano::headless;

namespace {

using Vec = std::array<double, 3>;

// The tolerance absorbs rounding, since a sine or cosine of 90 degrees need not come out as an
// exact 0 or 1.
void expectNear(const Vec &got, const Vec &want, const char *label) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << label << " component " << i;
}

}  // namespace

TEST(ItemParam, RotationsTurnTheAxesAsDocumented) {
    struct Case {
        const char *label;
        Vec hpb, right, up, forward;
    } cases[] = {
        {"none", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"heading 90", {90, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"pitch 90", {0, 90, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"bank 90", {0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Bank first, then pitch, then heading.
        {"heading 90 then pitch 90", {90, 90, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    Host host;
    KhItemService &items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
    KhItemId id = host.scene().addObject("Null");
    for (const Case &c : cases) {
        host.scene().setRotation(id, c.hpb);
        Vec r, u, f;
        items.param(id, KH_ITEM_PARAM_RIGHT, 0.0, r.data());
        items.param(id, KH_ITEM_PARAM_UP, 1.0, u.data());
        items.param(id, KH_ITEM_PARAM_FORWARD, 2.0, f.data());
        expectNear(r, c.right, c.label);
        expectNear(u, c.up, c.label);
        expectNear(f, c.forward, c.label);
    }
}

TEST(ItemParam, WorldValuesComposeTheParents) {
    Host host;
    KhItemService &items = *static_cast<KhItemService *>(host.service(KH_SERVICE_ITEMS));
    Scene &scene = host.scene();
    KhItemId parent = scene.addObject("Parent");
    KhItemId child = scene.addObject("Child", parent);
    scene.setPosition(parent, {0, 5, 0});
    scene.setRotation(parent, {90, 0, 0});
    scene.setPosition(child, {1, 0, 0});
    // The sevens let the zeros expected below prove that the call wrote its output.
    Vec world, local, forward, unknown{7, 7, 7};
    items.param(child, KH_ITEM_PARAM_WORLD_POSITION, 0.0, world.data());
    items.param(child, KH_ITEM_PARAM_POSITION, 0.0, local.data());
    items.param(child, KH_ITEM_PARAM_FORWARD, 0.0, forward.data());
    // The parent's heading of 90 turns the child's offset (1, 0, 0) into (0, 0, -1), and adding
    // (0, 5, 0) gives (0, 5, -1).
    expectNear(world, {0, 5, -1}, "child at parent's right");
    expectNear(local, {1, 0, 0}, "local position");
    expectNear(forward, {1, 0, 0}, "child turned with its parent");
    items.param(itemWithNumber(0x1FFFFFFFu), KH_ITEM_PARAM_WORLD_POSITION, 0.0, unknown.data());
    expectNear(unknown, {0, 0, 0}, "unknown item");
    // A parent loop is cut, not followed forever.
    scene.find(parent)->parent = child;
    items.param(child, KH_ITEM_PARAM_WORLD_POSITION, 0.0, world.data());
    EXPECT_TRUE(std::isfinite(world[0]));
}
