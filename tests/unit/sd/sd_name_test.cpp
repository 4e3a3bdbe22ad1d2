/*
 * Runs tables of names through the functions that tie a name stored in an SD file to an object in
 * a scene. sdSceneObjectName turns colons, slashes and backslashes into underscores,
 * sdSafeObjectName also replaces control characters and double quotes, and sdNameMatches has to
 * accept what either of them gives. SdName, the fixed-size text, is checked apart from these for
 * where it cuts.
 */
#include "sd_format/sd_name.h"

#include <gtest/gtest.h>

#include "sd_format/sd_text.h"

using namespace kestrano::sd;

TEST(SdName, StoredNamesMatchSceneNames) {
    struct Case {
        const char *stored;
        const char *item;
        bool matches;
    };
    const Case cases[] = {
        {"box", "box", true},  {"Box", "box", false}, {"a:b/c\\d", "a_b_c_d", true},
        {"a:b", "a:b", false}, {"a_b", "a_b", true},  {"box", "box ", false},
        {"", "", true},        {"::", "__", true},    {"box", "bo", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sdNameMatches(c.stored, c.item), c.matches) << c.stored << " / " << c.item;
        // Matching has to agree with comparing against the scene name, so changing the replacement
        // rule in one function alone fails here.
        EXPECT_EQ(sdSceneObjectName(c.stored) == c.item, c.matches) << c.stored;
    }
}

TEST(SdName, SafeNamesHoldNothingThatEndsOrSplitsACommand) {
    struct Case {
        std::string stored;
        std::string safe;
    } cases[] = {
        {"box", "box"},
        {"a:b/c\\d", "a_b_c_d"},
        {"two\nSelectItem 1", "two_SelectItem 1"},
        {"tab\tand\rreturn\x7f", "tab_and_return_"},
        {"say \"hi\"", "say _hi_"},
        {"%s%n", "%s%n"},
        {"../up", ".._up"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sdSafeObjectName(c.stored), c.safe) << c.stored;
        // What the import names an object still ties it to its stored name.
        EXPECT_TRUE(sdNameMatches(c.stored, c.safe)) << c.stored;
    }
    // Quotes may all stay or all be replaced; a name with just one of its two quotes replaced
    // matches neither form.
    EXPECT_TRUE(sdNameMatches("say \"hi\"", "say \"hi\""));
    EXPECT_FALSE(sdNameMatches("say \"hi\"", "say _hi\""));
}

TEST(SdName, FixedTextsCutDeliberately) {
    struct Case {
        std::string text;
        std::string kept;
    };
    // 255 characters fit beside the terminator, and a zero byte inside the text ends it early. The
    // explicit length 5 is what carries that zero byte into the input.
    const Case cases[] = {
        {"short", "short"},
        {std::string(255, 'x'), std::string(255, 'x')},
        {std::string(256, 'y'), std::string(255, 'y')},
        {std::string(5000, 'z'), std::string(255, 'z')},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const Case &c : cases) {
        SdName name(c.text);
        EXPECT_EQ(name.view(), c.kept);
        EXPECT_EQ(name.c_str()[name.size()], '\0');
    }
}
