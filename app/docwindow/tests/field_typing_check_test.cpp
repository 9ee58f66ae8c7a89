// Values typed into new records, each left with a commit, against the same
// values put through SQLite: the file's records copied as text equal the
// SQLite rows formatted by the file's rule (field_typing_reference.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/commands/record_commands.h"
#include "app/docwindow/record_commits.h"
#include "app/exchange/record_text.h"
#include "field_file_support.h"
#include "toolbox/memory.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Field numbers for the two fields the test defines itself, next to the fixture's name and number
// fields.
constexpr uint8_t kTypedDate = 12, kTypedTime = 14;

// The kind picks the field to type into and is also passed on to the reference script.
struct TypedValue {
    const char* kind;
    std::string text;  // Macintosh set
};

// 200 values: accented texts, numbers, dates typed short, times, empty
// values, in turn.
std::vector<TypedValue> TwoHundredValues() {
    // The literals are split after an escape because a hex escape takes in every hex digit that
    // follows: "\x9Fber" would swallow the b and the e.
    const char* texts[] = {"Caf\x8E", "\x8A" "rger \x9F" "ber", "Ma\x96" "ana", "plain words",
                           "na\x95ve \x8D" "a"};
    const char* numbers[] = {"12.50", "-3", "1000", "0.125", "7"};
    const char* dates[] = {"3/4/96", "12-31-1999", "03/04/1996", "1/1/2000", "11/30/01"};
    const char* times[] = {"9:05", "13:45:30", "0:00", "23:59", "12:00:01"};
    std::vector<TypedValue> values;
    for (int i = 0; i < 200; ++i) {
        // The remainder by 5 picks the kind and n the sample, which moves on every five values: i
        // = 7 is a date with n = 1, "12-31-1999". Each kind comes 40 times, and the number added
        // to the texts keeps them all different.
        const int n = (i / 5) % 5;
        switch (i % 5) {
            case 0:
                values.push_back({"text", texts[n] + std::to_string(i)});
                break;
            case 1:
                values.push_back({"number", numbers[n]});
                break;
            case 2:
                values.push_back({"date", dates[n]});
                break;
            case 3:
                values.push_back({"time", times[n]});
                break;
            default:
                values.push_back({"empty", ""});
        }
    }
    return values;
}

std::string TypedHex(const std::string& bytes) {
    std::string hex;
    char two[3];
    // Unsigned, or an accented byte such as 0x8E could be widened with its sign and print as
    // ffffff8e, of which two characters would be kept.
    for (const unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

class FieldTypingCheck : public WindowTest {};

TEST_F(FieldTypingCheck, ValuesTypedIntoNewRecordsEqualTheSameValuesInSqlite) {
    Define(d_, kTypedDate, kFieldData, kFieldDate);
    Define(d_, kTypedTime, kFieldData, kFieldTime);
    const int16_t name = PlaceField(kName);
    const int16_t number = PlaceField(kNumber);
    const int16_t date = PlaceField(kTypedDate);
    const int16_t time = PlaceField(kTypedTime);
    OpenWindow();
    const std::vector<TypedValue> values = TwoHundredValues();
    for (size_t i = 0; i < values.size(); ++i) {
        const TypedValue& v = values[i];
        NewRecordCommand(d_, 0, 0);
        // A string, so that the comparisons below look at the characters and not at pointers.
        // Empty values fall through to the name field like the texts.
        const std::string kind = v.kind;
        const int16_t object = kind == "number" ? number
                               : kind == "date" ? date
                               : kind == "time" ? time
                                                : name;
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0) << i;
        ASSERT_TRUE(TypeIntoActiveField(v.text)) << i;
        // Leaving with a commit stores the value before the next round makes a new record.
        ASSERT_TRUE(ExitCurrentField(1)) << i << " " << v.text;
    }
    EXPECT_TRUE(Reported().empty());
    Handle text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(CopyTableOrRowAsText(d_, true, &text, &length), 0);
    // Copied by length before the handle is freed.
    const std::string copied(*text, *text + length);
    DisposeHandle(text);
    const std::string verdict =
        fieldtest::ReferenceVerdict("field_typing_reference.py", [&](FILE* out) {
            // One V line per value, numbered from 1, then a single C line with the whole copied
            // text. Hex keeps tabs and line ends in the data from breaking the lines; an empty
            // value leaves its last column blank.
            for (size_t i = 0; i < values.size(); ++i)
                std::fprintf(out, "V %zu %s %s\n", i + 1, values[i].kind,
                             TypedHex(values[i].text).c_str());
            std::fprintf(out, "C %s\n", TypedHex(copied).c_str());
        });
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
