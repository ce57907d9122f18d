/*
 * Tests JsonReader in two ways. ParseObject fills a map with the string and number members of one
 * top-level object and skips every other value, and ReadString unescapes a single JSON string into
 * UTF-8. The tables pin the edge cases: duplicate keys, nesting depth, the byte limit, malformed
 * text and surrogate pairs.
 */
#include "base/json_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Members = std::map<std::string, std::string>;

// Nested(2) gives "[[]]": depth brackets opened, then all of them closed.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, ReadsOneObjectOfStringsAndNumbers) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        Members members;
    };
    // Numbers keep their source text, so "-1.5e3" stays as written, and a later non-string value
    // leaves an earlier string of the same key in place.
    const Case cases[] = {
        {"strings and raw numbers", R"({"a":"x","n":-1.5e3,"z":0})", true, {{"a", "x"}, {"n", "-1.5e3"}, {"z", "0"}}},
        {"white space around everything", " \r\n\t{ \"a\" : \"x\" }\n ", true, {{"a", "x"}}},
        {"other values are skipped", R"({"x":{"a":[1,true,false,null,{}],"b":"s"},"y":[],"a":"x"})", true,
         {{"a", "x"}}},
        {"the last string or number wins", R"({"v":"1","v":2,"v":"3"})", true, {{"v", "3"}}},
        {"a skipped value replaces nothing", R"({"v":"1","v":[1],"v":null})", true, {{"v", "1"}}},
        {"empty object", "{}", true, {}},
        {"nesting 17 deep is skipped", "{\"n\":" + Nested(17) + "}", true, {}},
        {"nesting 18 deep fails", "{\"n\":" + Nested(18) + "}", false, {}},
        {"trailing comma", R"({"a":"x",})", false, {}},
        {"byte after the object", R"({"a":"x"}x)", false, {}},
        {"control byte in a string", "{\"a\":\"a\tb\"}", false, {}},
        {"unknown escape", R"({"a":"\x"})", false, {}},
        {"key without a value", R"({"a":})", false, {}},
        {"unclosed object", R"({"a":"x")", false, {}},
        {"bare word", R"({"a":nope})", false, {}},
        {"not an object", "[]", false, {}},
        {"empty text", "", false, {}},
        {"longer than the limit", "{}" + std::string(kMaxJsonBytes - 1, ' '), false, {}},
    };
    for (const Case& c : cases) {
        Members members;
        EXPECT_EQ(JsonReader(c.text).ParseObject(members), c.ok) << c.name;
        // Members are compared only on success; the map left by a failed parse is not checked.
        if (c.ok) {
            EXPECT_EQ(members, c.members) << c.name;
        }
    }
    Members members;
    // Exactly kMaxJsonBytes bytes ("{}" plus kMaxJsonBytes − 2 spaces) still parses, while the
    // table's case one byte longer fails, so the limit is inclusive.
    EXPECT_TRUE(JsonReader("{}" + std::string(kMaxJsonBytes - 2, ' ')).ParseObject(members));
}

TEST(JsonReader, UnescapesIntoUtf8) {
    struct Case {
        const char* json;
        bool ok;
        std::string value;
    };
    const Case cases[] = {
        {R"("caf\u00e9")", true, "caf\xC3\xA9"},
        {R"("\ud83d\ude00")", true, "\xF0\x9F\x98\x80"},
        {R"("\u4E2D")", true, "\xE4\xB8\xAD"},
        {R"("\"\/\\\b\f\n\r\t")", true, "\"/\\\b\f\n\r\t"},
        {R"("\ud83d")", false, ""},
        {R"("\ud83dx")", false, ""},
        {R"("\ud83d\u0041")", false, ""},
        {R"("\u12")", false, ""},
        {R"("\u12G4")", false, ""},
        {R"("open)", false, ""},
        {R"("a\)", false, ""},
        // Passed through as bytes; the callers' checks must refuse them.
        {R"("\u0000")", true, std::string(1, '\0')},
        {R"("\udc00")", true, "\xED\xB0\x80"},
    };
    for (const Case& c : cases) {
        // Each input starts at its opening quote and a fresh reader is made per case.
        JsonReader reader(c.json);
        std::string value;
        EXPECT_EQ(reader.ReadString(value), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.json;
        }
    }
}

}  // namespace
