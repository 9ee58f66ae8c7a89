// Value accessors: the shared text buffer, copies, repetitions of resolved
// references, value hooks and texts converted between two files' formats.
#include "app/records/value_accessors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "app/files/access_privileges.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "field_file_support.h"

namespace {

// Reads a text stored as a length byte followed by its characters.
std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}
// Stores a text the same way. The length must fit one byte, so 255 characters is the limit, and p
// needs room for one byte more.
void Set(uint8_t* p, const std::string& s) {
    p[0] = uint8_t(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

// Holds two documents with formats of their own: comma_ writes 1.234,5, while point_ keeps the
// system format, whose decimal separator the tests expect to be a point.
class ValueAccessorTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        comma_.format = SystemFormat();
        comma_.format.decimalSeparator = ',';
        comma_.format.thousandsSeparator = '.';
        comma_.useOwnFormats = 1;
        point_.format = SystemFormat();
        point_.useOwnFormats = 1;
    }
    DocumentRecord comma_, point_;
};

TEST_F(ValueAccessorTest, RepetitionsWithinTheFieldsCount) {
    FieldRefRecord ref;
    ref.summary.fieldClass = kFieldData;
    // The repeating bit. RepetitionCountOf takes the stored count only when it is set; without it
    // the count is 1, even where repetitions says 5.
    ref.summary.options1 = 0x0200;
    ref.summary.repetitions = 2;
    EXPECT_TRUE(SetFieldRefRepetition(&ref, 2));
    EXPECT_FALSE(SetFieldRefRepetition(&ref, 3));
    // A refused number must leave the earlier choice in place.
    EXPECT_EQ(ref.repetition, 2) << "unchanged";
    EXPECT_FALSE(SetFieldRefRepetition(&ref, 0));
    ref.summary.options1 = 0;
    ref.summary.repetitions = 5;
    EXPECT_EQ(RepetitionCountOf(ref.summary), 1) << "a count without the repeating bit";
    EXPECT_TRUE(SetFieldRefRepetition(&ref, 1));
    EXPECT_FALSE(SetFieldRefRepetition(&ref, 2));
}

TEST_F(ValueAccessorTest, BuffersHandlesAndCopies) {
    uint8_t buffer[256] = {3, 'x', 'y', 'z'};
    FieldValueAccessor a;
    // Given a buffer with length 0, the accessor empties it, so the old "xyz" is not mistaken for
    // the value.
    InitValueAccessor(buffer, nullptr, 0, &a);
    EXPECT_EQ(buffer[0], 0) << "an empty text";
    EXPECT_EQ(a.exactSize + a.stylesMapped + a.paragraphsSwapped, 3);

    // A handle-only value borrows the shared buffer and writes it back.
    Handle h = NewHandle(4);
    std::memcpy(*h, "1234", 4);
    FieldValueAccessor b;
    InitValueAccessor(nullptr, h, 4, &b);
    BorrowTextBuffer(&b);
    ASSERT_NE(b.text, nullptr);
    EXPECT_EQ(Text(b.text), "1234");
    // Shortens the text from four characters to two. The flush has to carry the new length to both
    // the accessor and the handle, then give up the buffer.
    Set(b.text, "12");
    FlushTextBuffer(&b);
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.length, 2);
    EXPECT_EQ(GetHandleSize(h), 2u);
    // Borrowing again and returning without a change ends the loan with the length still 2.
    BorrowTextBuffer(&b);
    ReturnTextBuffer(&b);
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.length, 2);

    b.styleRuns = NewHandle(8);
    FieldValueAccessor c;
    // The target starts with neither buffer nor handle, so the copy has to create the handle for
    // its value.
    InitValueAccessor(nullptr, nullptr, 0, &c);
    ASSERT_TRUE(CopyValueAccessor(b, &c));
    ASSERT_NE(c.value, nullptr);
    EXPECT_EQ(std::string(*c.value, 2), "12");
    ASSERT_NE(c.styleRuns, nullptr);
    EXPECT_NE(c.styleRuns, b.styleRuns) << "its own copy";
    DisposeValueAccessor(&b);
    DisposeValueAccessor(&c);
    EXPECT_EQ(b.styleRuns, nullptr);
    // Disposing an accessor clears its style runs but leaves the value handle to the caller, so
    // both value handles are freed here.
    DisposeHandle(c.value);
    DisposeHandle(h);
}

// ApplyAccessRules changes the access byte in place: 1 can drop to 2, which is read only, while 0
// and 2 stay as they are.
TEST_F(ValueAccessorTest, AccessRulesLowerTheAccessByte) {
    struct Case {
        const char* what;
        uint8_t fieldClass, type, access;
        uint16_t options1;
        bool readOnlyFile, requestMode, allow;
        uint8_t expected;
    };
    // In a request, neither a read-only file nor a calculation lowers the access, but containers
    // and summaries still do. A global field stays writable in a read-only file unless it is a
    // container. The 0x0100 option lowers the access unless the last argument allows the edit.
    const Case cases[] = {
        {"data field", kFieldData, kFieldText, 1, 0, false, false, false, 1},
        {"read-only file", kFieldData, kFieldText, 1, 0, true, false, false, 2},
        {"no access stays", kFieldData, kFieldText, 0, 0, false, false, false, 0},
        {"calculation", kFieldStoredCalc, kFieldNumber, 1, 0, false, false, false, 2},
        {"summary", kFieldSummary, kFieldNumber, 1, 0, false, false, false, 2},
        {"protected auto-enter", kFieldData, kFieldText, 1, 0x0100, false, false, false, 2},
        {"auto-enter edit allowed", kFieldData, kFieldText, 1, 0x0100, false, false, true, 1},
        {"request: calculation", kFieldUnstoredCalc, kFieldNumber, 1, 0, false, true, false, 1},
        {"request: container", kFieldData, kFieldContainer, 1, 0, false, true, false, 2},
        {"request: summary", kFieldSummary, kFieldNumber, 1, 0, false, true, false, 2},
        {"request in a read-only file", kFieldData, kFieldText, 1, 0, true, true, false, 1},
        {"request keeps read only", kFieldData, kFieldText, 2, 0, false, true, false, 2},
        {"global", kFieldGlobal, kFieldText, 1, 0, true, false, false, 1},
        {"global container, read-only file", kFieldGlobal, kFieldContainer, 1, 0, true, false,
         false, 2},
        {"global container", kFieldGlobal, kFieldContainer, 1, 0, false, false, false, 1},
    };
    for (const Case& c : cases) {
        DocumentRecord file;
        // The same privileges apply to every case, so the results differ only through the columns
        // of the table.
        file.privileges = kNoPasswordsPrivileges;
        file.readOnly = c.readOnlyFile;
        FieldRefRecord ref;
        ref.resolved = &file;
        ref.summary.fieldClass = c.fieldClass;
        ref.summary.type = c.type;
        ref.summary.access = c.access;
        ref.summary.options1 = c.options1;
        RelationInstance instance;
        instance.document = &file;
        instance.requestMode = c.requestMode;
        const uint8_t layout[] = {4, 'F', 'o', 'r', 'm'};
        ApplyAccessRules(&instance, &ref, &file, layout, c.allow);
        EXPECT_EQ(ref.summary.access, c.expected) << c.what;
    }
}

// A hook that leaves a mark: the 7 in error shows that it ran, and false refuses the value.
bool Refuse(RelationInstance*, FieldRefRecord*, FieldValueAccessor*, int16_t* error) {
    *error = 7;
    return false;
}

TEST_F(ValueAccessorTest, HooksOfTheInstancesDocument) {
    RelationInstance instance;
    instance.document = &point_;
    // The hook is stored in the instance's document, not in the instance, so it holds for whatever
    // uses that document. Number 1 selects the read hook and leaves the store hook null.
    SetRelationCallback(&instance, 1, Refuse);
    EXPECT_EQ(point_.readHook, &Refuse);
    EXPECT_EQ(point_.storeHook, nullptr);
    int16_t error = 0;
    // With a null hook the call succeeds and error keeps its value.
    EXPECT_TRUE(CallValueHook(&instance, nullptr, nullptr, &error, point_.storeHook));
    EXPECT_FALSE(CallValueHook(&instance, nullptr, nullptr, &error, point_.readHook));
    EXPECT_EQ(error, 7);
}

TEST_F(ValueAccessorTest, TextsFollowTheTargetsFormats) {
    uint8_t buffer[256];
    Set(buffer, "1,5");
    FieldValueAccessor a;
    InitValueAccessor(buffer, nullptr, 3, &a);
    a.document = &comma_;
    // The accessor's own document names the source format and the first argument the target.
    // Afterwards the accessor belongs to the target, so a second call would not convert the text
    // again.
    TranslateAccessorValue(&point_, kFieldNumber, false, &a);
    EXPECT_EQ(Text(buffer), "1.5");
    EXPECT_EQ(a.document, &point_);

    // A different record with an equal format. The formats are what counts, so even a text that
    // does not fit them stays untouched.
    DocumentRecord same = point_;
    Set(buffer, "1.234,5");
    TranslateValueFormat(&point_, &same, kFieldNumber, buffer, false);
    EXPECT_EQ(Text(buffer), "1.234,5") << "equal formats leave the text";
    Set(buffer, "1,5");
    a.document = &comma_;
    TranslateAccessorValue(&point_, kFieldText, false, &a);
    EXPECT_EQ(Text(buffer), "1,5") << "a text field takes the new document only";
    EXPECT_EQ(a.document, &point_);

    // A find request of a Date field: date terms rewritten, "//" and the
    // operators kept.
    DocumentRecord dayFirst = comma_;
    // Only the date order and separator change here; the number separators remain those of comma_.
    dayFirst.format.dateOrder = 1;  // day, month, year
    dayFirst.format.dateSeparator = '.';
    // Each date of the range is converted by itself: 1/2/1995 is January 2 and becomes 2.1.1995,
    // and the three dots between the dates stay.
    Set(buffer, "1/2/1995...12/31/1995");
    TranslateValueFormat(&point_, &dayFirst, kFieldDate, buffer, true);
    EXPECT_EQ(Text(buffer), "2.1.1995...31.12.1995");
    Set(buffer, "//");
    TranslateValueFormat(&point_, &dayFirst, kFieldDate, buffer, true);
    EXPECT_EQ(Text(buffer), "//");
    // The operator is kept in front while March 4 turns from 3/4 into 4.3.
    Set(buffer, ">3/4/2001");
    TranslateValueFormat(&point_, &dayFirst, kFieldDate, buffer, true);
    EXPECT_EQ(Text(buffer), ">4.3.2001");

    // A handle-only value is converted through the shared buffer.
    Handle h = NewHandle(3);
    std::memcpy(*h, "2,5", 3);
    InitValueAccessor(nullptr, h, 3, &a);
    a.document = &comma_;
    TranslateAccessorValue(&point_, kFieldNumber, false, &a);
    // The borrowed buffer has been given back, so the result is found only in the handle. That has
    // no length byte, hence the length taken from the accessor.
    EXPECT_EQ(a.text, nullptr);
    EXPECT_EQ(std::string(*h, size_t(a.length)), "2.5");
    DisposeHandle(h);
}

// 10,000 random numbers from the comma-decimal file to the point-decimal one
// and back, checked with Python's decimal module.
TEST_F(ValueAccessorTest, NumbersConvertAsPythonsDecimalReadsThem) {
    std::mt19937 random(120);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const std::string verdict =
        fieldtest::ReferenceVerdict("format_translation_reference.py", [&](FILE* out) {
            for (int i = 0; i < 10000; ++i) {
                // Dividing by 10000 about half the time leaves at most 99999, so short whole parts
                // occur often as well.
                std::string whole =
                    std::to_string(uniform(0, 999999999) / (uniform(0, 1) ? 1 : 10000));
                if (uniform(0, 1))  // grouped thousands
                    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
                        whole.insert(size_t(at), ".");
                // The sign is added after the grouping, so it is not counted as a digit. Working
                // from the right, 1234567 becomes 1234.567 and then 1.234.567, and the places
                // still to come do not shift.
                std::string text = (uniform(0, 3) == 0 ? "-" : "") + whole;
                if (uniform(0, 1)) text += "," + std::to_string(uniform(0, 99999));
                uint8_t buffer[256];
                Set(buffer, text);
                TranslateValueFormat(&comma_, &point_, kFieldNumber, buffer, false);
                // Copied out now, because the conversion back overwrites the same buffer. Each
                // line gives the script the original, the point form and the text after the round
                // trip.
                const std::string point = Text(buffer);
                TranslateValueFormat(&point_, &comma_, kFieldNumber, buffer, false);
                std::fprintf(out, "%s\t%s\t%s\n", text.c_str(), point.c_str(),
                             Text(buffer).c_str());
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
