/*
 * Exercises a list of pointers in which each entry carries a number. An appended entry gets the
 * tail's number plus one, or 0 in an empty list, and removal leaves the other numbers as they
 * were. Entries can be removed by number or by pointer, and clearing takes a flag that says
 * whether the pointed-to objects are deleted too.
 */
#include "core/item_list.h"

#include <gtest/gtest.h>

#include <vector>

using kestrano::core::ItemList;

namespace {

// Counts destructor runs in an integer owned by the test, which must outlive the object.
struct Tracked {
    explicit Tracked(int *deletions) : deletions(deletions) {}
    ~Tracked() { ++*deletions; }
    int *deletions;
};

// Collects the numbers in list order, so that gaps left by removals show.
std::vector<int> numbers(const ItemList<int> &list) {
    std::vector<int> out;
    for (const auto &entry : list)
        out.push_back(entry.number);
    return out;
}

}  // namespace

TEST(ItemList, AppendNumbersFromTheTail) {
    int a = 1, b = 2, c = 3;
    ItemList<int> list;
    EXPECT_EQ(list.append(&a), 0);
    EXPECT_EQ(list.append(&b), 1);
    EXPECT_EQ(list.append(&c), 2);
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(2), &c);
    EXPECT_EQ(list.at(3), nullptr);
    ASSERT_NE(list.entryAt(1), nullptr);
    EXPECT_EQ(list.entryAt(1)->number, 1);
    EXPECT_EQ(list.entryAt(3), nullptr);
}

TEST(ItemList, NumbersAfterRemovalFollowTheTail) {
    struct Case {
        const char *label;
        bool removeByNumber;
        int removed;
        std::vector<int> expected;
    };
    // Each case starts with 0, 1, 2. Without 2 the tail is 1, so the next number is 2 again;
    // without 1 the tail is still 2, so the next is 3.
    const Case cases[] = {
        {"tail removed by number: its number is given again", true, 2, {0, 1, 2}},
        {"middle removed by number: a gap stays", true, 1, {0, 2, 3}},
        {"tail removed by data", false, 2, {0, 1, 2}},
        {"middle removed by data", false, 1, {0, 2, 3}},
        {"head removed", true, 0, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        int data[4] = {10, 11, 12, 13};
        ItemList<int> list;
        for (int i = 0; i < 3; ++i)
            list.append(&data[i]);
        // The items were appended in order, so the index into data is also the entry's number.
        const bool removed = c.removeByNumber ? list.removeNumber(c.removed) : list.removeData(&data[c.removed]);
        EXPECT_TRUE(removed) << c.label;
        EXPECT_FALSE(list.contains(&data[c.removed])) << c.label;
        EXPECT_EQ(list.append(&data[3]), c.expected.back()) << c.label;
        EXPECT_EQ(numbers(list), c.expected) << c.label;
    }
}

TEST(ItemList, RemovingWhatIsAbsentChangesNothing) {
    int a = 1, b = 2;
    ItemList<int> list;
    list.append(&a);
    EXPECT_FALSE(list.removeData(&b));
    EXPECT_FALSE(list.removeNumber(7));
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(list.contains(&a));
}

TEST(ItemList, RemovalTakesTheFirstMatchOnly) {
    int a = 1;
    ItemList<int> list;
    list.append(&a);
    list.append(&a);
    EXPECT_TRUE(list.removeData(&a));
    // The same pointer was held as 0 and 1; the first entry went and the second kept its number.
    EXPECT_EQ(numbers(list), std::vector<int>{1});
    EXPECT_TRUE(list.contains(&a));
}

TEST(ItemList, ClearResetsNumberingAndOptionallyFreesData) {
    int deletions = 0;
    {
        ItemList<Tracked> list;
        Tracked kept(&deletions);
        list.append(&kept);
        // The flag must be false here, because `kept` lives on the stack and must not be deleted.
        list.clear(false);
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(list.count(), 0u);

        list.append(new Tracked(&deletions));
        list.append(new Tracked(&deletions));
        list.clear(true);
        EXPECT_EQ(deletions, 2);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.append(&kept), 0);
        // `kept` is destroyed before the list, which was declared first, so the list lets go of it
        // here.
        list.clear(false);
    }
    EXPECT_EQ(deletions, 3);  // `kept` itself, at the end of its scope
}
