/*
 * Checks a text setting that tells unset from set but empty. Assigning text replaces what was
 * stored, up to 511 characters, but assigning empty text changes nothing, so emptying takes clear,
 * which also makes an unset one set. Copies carry the unset state along with the text.
 */
#include "core/string_setting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kestrano::core::StringSetting;

TEST(StringSetting, StartsUnsetAndReadsAsEmpty) {
    StringSetting s;
    EXPECT_FALSE(s.isSet());
    EXPECT_FALSE(s.nonEmpty());
    EXPECT_EQ(s.view(), "");
    EXPECT_STREQ(s.c_str(), "");
}

TEST(StringSetting, CreateEmptyMakesASetEmptyStringAndKeepsText) {
    StringSetting s;
    s.createEmpty();
    EXPECT_TRUE(s.isSet());
    EXPECT_FALSE(s.nonEmpty());
    s.assign("fluid");
    s.createEmpty();
    EXPECT_EQ(s.view(), "fluid");
}

TEST(StringSetting, EmptyAssignmentKeepsTheStoredPath) {
    StringSetting s;
    s.assign("");
    EXPECT_FALSE(s.isSet()) << "an empty value must not even create the buffer";
    s.assign("C:\\sim\\fluid0001.bin");
    s.assign("");
    EXPECT_EQ(s.view(), "C:\\sim\\fluid0001.bin");
    EXPECT_TRUE(s.nonEmpty());
}

TEST(StringSetting, LongerTextReplacesAndShorterTextLeavesNoTail) {
    StringSetting s;
    s.assign("a much longer path");
    // Without a new terminator, c_str would run on into "h longer path".
    s.assign("short");
    EXPECT_EQ(s.view(), "short");
    EXPECT_STREQ(s.c_str(), "short");
}

TEST(StringSetting, ClearEmptiesAndCreates) {
    StringSetting unset;
    unset.clear();
    EXPECT_TRUE(unset.isSet());
    EXPECT_EQ(unset.view(), "");

    StringSetting s;
    s.assign("path");
    s.clear();
    EXPECT_TRUE(s.isSet());
    EXPECT_FALSE(s.nonEmpty());
}

TEST(StringSetting, TextBeyond511CharactersIsCutAt511) {
    struct Case {
        std::size_t length;
        std::size_t kept;
    };
    for (const Case c : {Case{510, 510}, Case{511, 511}, Case{512, 511}, Case{5000, 511}}) {
        std::string text(c.length, 'p');
        // The Z marks the last character: it is kept at length 511 and cut at 512.
        text.back() = 'Z';
        StringSetting s;
        s.assign(text);
        EXPECT_EQ(s.view().size(), c.kept) << c.length;
        EXPECT_EQ(std::strlen(s.c_str()), c.kept) << c.length;
        EXPECT_EQ(s.view(), std::string_view(text).substr(0, c.kept)) << c.length;
    }
}

TEST(StringSetting, CopiesAreIndependent) {
    StringSetting a;
    a.assign("one");
    StringSetting b = a;
    b.assign("two");
    EXPECT_EQ(a.view(), "one");
    EXPECT_EQ(b.view(), "two");

    StringSetting unset;
    // Unlike assigning empty text, copying an unset setting drops the stored "two".
    b = unset;
    EXPECT_FALSE(b.isSet());
    // Self-assignment must keep the text; releasing the old buffer before copying would lose it.
    a = a;
    EXPECT_EQ(a.view(), "one");
}
