// The identifiers of one build read back by place as the host gave them,
// whether they lie at equal steps, leave them part-way or were never on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/built_ids.h"
#include "hostapi/mesh_access.h"

namespace kestrano::host {
namespace {

// Makes an identifier from a plain number. It is compared and stepped over but does not point at a
// real point, so it must not be dereferenced.
KhPointId id(std::uintptr_t raw) { return reinterpret_cast<KhPointId>(raw); }

TEST(BuiltIds, EveryPlaceReadsBackTheIdentifierGiven) {
    struct Case {
        const char *what;
        std::vector<std::uintptr_t> given;
        // Whether the identifiers need a table because they do not lie at equal steps. For 8, 16,
        // 24, 40 the step is 8 and 32 should come fourth, so 40 forces the table. The steps across
        // zero count on unsigned wrap-around: UINTPTR_MAX plus 1 is 0.
        bool tabled;
    } const cases[] = {
        {"steps of one from one", {1, 2, 3, 4, 5}, false},
        {"steps of 24 downwards", {480, 456, 432, 408}, false},
        {"steps across zero", {UINTPTR_MAX - 1, UINTPTR_MAX, 0, 1}, false},
        {"one identifier", {77}, false},
        {"off the steps at the fourth", {8, 16, 24, 40, 48}, true},
        {"off the steps at the last", {8, 16, 24, 32, 33}, true},
        {"a null identifier among them", {8, 16, 0, 32}, true},
        {"in no order", {900, 12, 345, 7, 12}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BuiltIds<KhPointId> ids(c.given.size());
        for (std::uintptr_t raw : c.given)
            ASSERT_TRUE(ids.add(id(raw)));
        EXPECT_EQ(ids.size(), c.given.size());
        EXPECT_EQ(ids.tabled(), c.tabled);
        for (std::size_t i = 0; i < c.given.size(); ++i)
            EXPECT_EQ(ids[i], id(c.given[i])) << i;
        // The look-up is handed in as a callable whose type the lambda leaves open, and it must
        // agree with the index operator at each place.
        ids.withLookUp([&](auto idAt) {
            for (std::size_t i = 0; i < c.given.size(); ++i)
                EXPECT_EQ(idAt(i), id(c.given[i])) << i;
        });
    }
}

TEST(BuiltIds, NoMoreThanItsCapacityIsKept) {
    for (const bool onSteps : {true, false}) {
        SCOPED_TRACE(onSteps ? "on steps" : "tabled");
        BuiltIds<KhPointId> ids(2);
        ASSERT_TRUE(ids.add(id(4)));
        ASSERT_TRUE(ids.add(id(onSteps ? 8 : 5)));
        // The third identifier is refused, not stored in place of another: the size stays 2 and
        // the second still reads back.
        EXPECT_FALSE(ids.add(id(onSteps ? 12 : 6)));
        EXPECT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[1], id(onSteps ? 8 : 5));
    }
    // With no room at all, even the first identifier is refused.
    BuiltIds<KhPointId> none(0);
    EXPECT_FALSE(none.add(id(1)));
    EXPECT_EQ(none.size(), 0u);
}

}  // namespace
}  // namespace kestrano::host
