// SPDX-License-Identifier: Apache-2.0
// Copyright 2026 The tresk_algo Authors
/*
 * The JSON writer: escaping of every kind of text, numbers that read back exactly, the layout, and a round trip of
 * the written file through Python's json module, a reader the tuning engineers use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tools/formats/json_writer.h"
#include "tools/tests/scratch_dir_test.h"

using namespace TreskTools;

namespace {

// Checks the JSON text the writer produces, first piece by piece and then as a whole file. Quoted
// strings, number texts and an indented tree are compared with literal text, so a change of
// escaping or layout shows directly. The file test then writes an object of two arrays into a
// scratch directory, has a short Python script load it and print every item as hex, and compares
// those lines with Hex of the expected values. Script and comparison must keep the same order: all
// strings first, then all numbers.
TEST(JsonWriterTest, StringsAreEscapedAndAlwaysValidUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain run-1", "\"plain run-1\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"line\nreturn\rtab\tback\bfeed\f", "\"line\\nreturn\\rtab\\tback\\bfeed\\f\""},
        {std::string("nul\0one\x01unit\x1f", 13), "\"nul\\u0000one\\u0001unit\\u001f\""},
        {"del \x7f stays", "\"del \x7f stays\""},
        {"</script> stays", "\"</script> stays\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""}, /* é € 😀 */
        {"lone \x80 continuation", "\"lone \\ufffd continuation\""},
        {"overlong \xc0\xaf slash", "\"overlong \\ufffd\\ufffd slash\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
        {"beyond \xf4\x90\x80\x80", "\"beyond \\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JsonQuoted(c.first), c.second) << c.second;
    }
}

TEST(JsonWriterTest, NumbersAreShortExactAndNeverInvalid)
{
    // The two zeros need different texts, since "0" would lose the sign of -0.0. JSON has no
    // literal for NaN or infinity, so both become null.
    const std::pair<double, const char *> cases[] = {
        {0.0, "0"},
        {-0.0, "-0.0"},
        {1.0, "1"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {-22.5, "-22.5"},
        {NAN, "null"},
        {-HUGE_VAL, "null"},
        {600.0, "600"},
        {-2500.0, "-2500"},
        {123456789.0, "123456789"}, /* whole numbers in full, not 6e+02 */
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JsonNumberText(c.first), c.second) << c.first;
        // "null" does not parse back to NaN or infinity, so those rows are left out. As -0.0 ==
        // 0.0 holds, the sign of zero is proved by the text comparison above, not by this one.
        if (std::isfinite(c.first)) {
            EXPECT_EQ(std::strtod(JsonNumberText(c.first).c_str(), nullptr), c.first);
        }
    }
}

TEST(JsonWriterTest, TreeIsIndentedInTheOrderBuilt)
{
    JsonValue inner = JsonValue::Array();
    inner.Add(JsonValue::Integer(-3)).Add(JsonValue::Bool(true)).Add(JsonValue());
    JsonValue root = JsonValue::Object();
    // The keys are deliberately out of alphabetical order: a writer that sorted them would put "a"
    // before "z" and fail.
    root.Set("z", JsonValue::String("first")).Set("a", inner).Set("empty", JsonValue::Object());
    root.Set("none", JsonValue::Array());
    EXPECT_EQ(root.Text(), "{\n  \"z\": \"first\",\n  \"a\": [\n    -3,\n    true,\n    null\n  ],\n"
                           "  \"empty\": {},\n  \"none\": []\n}");
}

std::string Hex(const void *data, size_t size)
{
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        char byte[3];
        // Without the unsigned cast, a byte such as 0x80 could widen to ffffff80 and be cut to
        // "ff" by the three-byte buffer.
        std::snprintf(byte, sizeof(byte), "%02x", static_cast<const unsigned char *>(data)[i]);
        hex += byte;
    }
    return hex;
}

/* Python prints each string's UTF-8 bytes and each number's little-endian double bytes, in hex, one a line. */
const char *const PYTHON_DUMP = "import json, struct, sys\n"
                                "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                "for s in d['strings']: print(s.encode('utf-8').hex())\n"
                                "for x in d['numbers']: print(struct.pack('<d', x).hex())\n";

class JsonFileTest : public ScratchDirTest {
protected:
    JsonFileTest() : ScratchDirTest("tresk-json-") {}
};

TEST_F(JsonFileTest, PythonReadsBackEveryStringAndNumberExactly)
{
    if (!HavePython()) {
        GTEST_SKIP() << "no python3";
    }
    const std::vector<std::string> strings = {"a\"b\\c", std::string("\0\x1f\x7f", 3), "caf\xc3\xa9 \xf0\x9f\x98\x80",
                                              "bad \xff byte"};
    // Differs from the input only in the last string: ff can never occur in UTF-8, so it comes
    // back as U+FFFD, the bytes ef bf bd.
    const std::vector<std::string> expected = {"a\"b\\c", std::string("\0\x1f\x7f", 3), "caf\xc3\xa9 \xf0\x9f\x98\x80",
                                               "bad \xef\xbf\xbd byte"};
    // Comparing bytes also catches a lost sign: -0.0 must print as 0000000000000080. A whole
    // number such as 123456789 is loaded by Python as an int, which struct.pack turns back into
    // the same double.
    const std::vector<double> numbers = {0.1, -0.0, 1.0 / 3.0, 6.4583841510615166e-05, 1e300, 5e-324, 123456789.0};
    JsonValue root = JsonValue::Object();
    JsonValue s = JsonValue::Array();
    JsonValue n = JsonValue::Array();
    for (const std::string &text : strings) {
        s.Add(JsonValue::String(text));
    }
    for (double x : numbers) {
        n.Add(JsonValue::Number(x));
    }
    root.Set("strings", s).Set("numbers", n);
    std::string error;
    ASSERT_TRUE(WriteJsonFile(Path("out.json"), root, error)) << error;
    std::string printed;
    ASSERT_TRUE(PythonPrints(PYTHON_DUMP, "out.json", printed));
    std::istringstream back(printed);
    std::string line;
    for (const std::string &text : expected) {
        // Stops at the first missing line; going on would compare a stale `line`.
        ASSERT_TRUE(std::getline(back, line));
        EXPECT_EQ(line, Hex(text.data(), text.size()));
    }
    for (double x : numbers) {
        ASSERT_TRUE(std::getline(back, line));
        EXPECT_EQ(line, Hex(&x, sizeof(x))) << x; /* the host is little-endian, as struct's '<d' */
    }
}

} // namespace
