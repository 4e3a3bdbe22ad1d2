/*
 * Checks the text that the JSON writers append for strings and floats, comparing strings with
 * exact literals and floats by reading them back. Each case starts from an empty output string,
 * because the writers append to what is there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "headless/json_text.h"

using namespace kestrano::headless;

TEST(JsonText, StringsAreEscapedAndStayValidUtf8) {
    struct Case {
        const char *label;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "Liquid01", "\"Liquid01\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control characters", std::string("a\nb\x01", 4), "\"a\\nb\\u0001\""},
        {"valid utf-8 kept", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"lone high byte", "a\xe9z", "\"a\\u00e9z\""},
        {"truncated sequence", "\xe2\x82", "\"\\u00e2\\u0082\""},
        {"overlong encoding", "\xc0\xaf", "\"\\u00c0\\u00af\""},
        {"embedded zero", std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const Case &c : cases) {
        std::string out;
        appendJsonString(out, c.text);
        EXPECT_EQ(out, c.json) << c.label;
    }
}

TEST(JsonText, FloatsReadBackToTheSameBits) {
    const float values[] = {0.1f, 1.0f / 3.0f, -2.5e-38f, 3.4028235e38f, 1e-45f, 123456.789f, -0.0f, 0.0f};
    for (float value : values) {
        std::string out;
        appendJsonFloat(out, value);
        // The bits are compared because -0.0f == 0.0f holds, so an equality check would miss a
        // lost sign.
        float back = std::strtof(out.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << out;
    }
}

TEST(JsonText, NonFiniteFloatsBecomeNull) {
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
        std::string out;
        appendJsonFloat(out, value);
        EXPECT_EQ(out, "null");
    }
}
