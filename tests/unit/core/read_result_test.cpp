/*
 * Checks the text that a read fault gives for itself, and that a result holds either a value or
 * the fault that took its place.
 */
#include "core/read_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kestrano::core::ReadFault;
using kestrano::core::ReadResult;
using kestrano::core::ReadStatus;

TEST(ReadFault, DescribesWhatWhereAndWhichField) {
    struct Row {
        ReadFault fault;
        const char *text;
    };
    // The status decides whether an offset is printed: a wrong identifier names byte 0, while a
    // file that did not open names none. The field appears only when it is given.
    const Row rows[] = {
        {{ReadStatus::CutShort, 40, "particle count"}, "cut short at byte 40 (particle count)"},
        {{ReadStatus::WrongIdentifier, 0, "identifier"}, "wrong identifier at byte 0 (identifier)"},
        {{ReadStatus::DamagedBlock, 1234, {}}, "damaged block at byte 1234"},
        {{ReadStatus::DidNotOpen, 0, {}}, "did not open"},
        {{ReadStatus::NotRegularFile, 0, {}}, "not a regular file"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.fault.describe(), row.text);
}

TEST(ReadResult, HoldsAValueOrTheFaultThatStoppedIt) {
    ReadResult<std::vector<int>> good(std::vector<int>{1, 2, 3});
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->size(), 3u);
    // A good result can be asked for its fault too, and the answer reads as ok.
    EXPECT_TRUE(good.fault().ok());

    ReadResult<std::vector<int>> bad(ReadFault{ReadStatus::ImpossibleCount, 12, "count"});
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.fault().status, ReadStatus::ImpossibleCount);
    EXPECT_EQ(bad.fault().offset, 12u);
}
