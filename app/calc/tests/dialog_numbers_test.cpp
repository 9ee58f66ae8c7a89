// Numbers in dialog items: the text cut at the item's decimals, the
// decimals used for writing, and both directions under glibc's German and
// French locales against Python's locale module.
#include "app/calc/dialog_numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "app/calc/locale_formats.h"
#include "app/support/dialog_items.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "reference_script.h"
#include "win/nls.h"

namespace {

// Dialog 515: item 3 is an edit text.
constexpr int16_t kOmitDialog = 515, kEdit = 3;

// Takes the length from byte 0 and the characters after it, so the text needs no terminating zero.
std::string Text(int16_t item) {
    uint8_t t[256] = {};
    GetItemText(item, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

// The length goes in byte 0 and the characters after it, so `s` may hold at most 255 characters; a
// longer one would run past `t`.
void Set(int16_t item, const std::string& s) {
    uint8_t t[256] = {uint8_t(s.size())};
    s.copy(reinterpret_cast<char*>(t + 1), s.size());
    SetItemText(item, t);
}

// Writes the double exactly, as hexadecimal digits with a binary exponent, so no decimal rounding
// comes between the value here and the one Python reads.
std::string Hex(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", x);
    return buffer;
}

// Opens the dialog anew for each test, so the decimals and text one test gives an item don't carry
// over to the next.
class DialogNumbersTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        dialog_ = OpenDialog(kOmitDialog, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    // The variable and the locale values are cleared before BuildSystemFormats, which has to run
    // last to build the formats without the settings of the locale test.
    void TearDown() override {
        DisposeDialog(&dialog_);
        unsetenv("QX_LCID");
        plat::ResetLocaleValues();
        BuildSystemFormats();
        AppTest::TearDown();
    }
    DialogPtr dialog_ = nullptr;
};

// Digits past the item's decimals are dropped, not rounded: 2.718 at 2 decimals reads as 2.71, and
// -0.999 at 1 reads as -0.9, towards zero.
TEST_F(DialogNumbersTest, TextIsCutAtTheItemsDecimals) {
    const struct {
        const char* text;
        int16_t decimals;
        double value;
    } cases[] = {
        {"2.718", 2, 2.71}, {"2.718", 0, 2}, {"2.7", 2, 2.7}, {"-0.999", 1, -0.9}, {"5", 2, 5},
    };
    for (const auto& c : cases) {
        // This call comes first because it also writes its own number into the item; Set then
        // replaces that text and leaves the decimals in force.
        SetItemNumberRange(kEdit, 0, -10, 10, c.decimals);
        Set(kEdit, c.text);
        EXPECT_DOUBLE_EQ(GetItemNumber(kEdit), c.value) << c.text << " " << c.decimals;
    }
    // Written with the item's decimals, 2 when they are out of range, 18
    // when the item's are not asked for.
    SetItemNumberRange(kEdit, 1.5, 0, 10, 3);
    EXPECT_EQ(Text(kEdit), "1.500");
    SetItemNumberRange(kEdit, 1.5, 0, 10, 40);
    EXPECT_EQ(Text(kEdit), "1.50");
    SetItemNumber(kEdit, 0.25, false);
    EXPECT_EQ(Text(kEdit), "0.250000000000000000");
}

// Relies on the fresh dialog: SetItemNumberRange has not run for the item, so a request for the
// item's own decimals (true) leaves the text as it was.
TEST_F(DialogNumbersTest, AnItemWithoutDecimalsTakesNoNumberOfItsOwn) {
    Set(kEdit, "x");
    SetItemNumber(kEdit, 3, true);
    EXPECT_EQ(Text(kEdit), "x");
}

// The locale's decimal point, as Python reports it, becomes the system's;
// then 2,000 numbers written and 2,000 texts read agree with Python.
TEST_F(DialogNumbersTest, NumbersAgreeWithPythonsLocaleModule) {
    const std::string script = QX_TEST_SCRIPTS "/dialog_numbers_check.py";
    const struct {
        const char* locale;
        const char* lcid;
        LCID id;
    } locales[] = {{"de_DE.UTF-8", "0407", 0x0407}, {"fr_FR.UTF-8", "040C", 0x040C}};
    for (const auto& l : locales) {
        std::string separator;
        ASSERT_TRUE(RunCommand("python3 " + script + " " + l.locale + " --separator", &separator));
        // Only the first line of the output counts. Without a newline, find gives npos and the
        // whole output is kept.
        separator = separator.substr(0, separator.find('\n'));
        plat::SetLocaleValue(l.id, LOCALE_SDECIMAL, separator.c_str());
        setenv("QX_LCID", l.lcid, 1);
        BuildSystemFormats();

        // Seeded again for each locale, so both get the same numbers and digits, and the texts to
        // be read differ only in the separator.
        std::mt19937 random(20261217);
        std::uniform_real_distribution<double> magnitude(-1e6, 1e6);
        std::uniform_int_distribution<int> decimals(0, 6), digits(0, 9), count(0, 8);
        std::ostringstream lines;
        for (int n = 0; n < 2000; ++n) {
            const double x = magnitude(random);
            const auto d = int16_t(decimals(random));
            SetItemNumberRange(kEdit, x, -1e7, 1e7, d);
            // One tab-separated line per written number: the exact value, the decimals asked for
            // and the text the item shows.
            lines << "W\t" << Hex(x) << '\t' << d << '\t' << Text(kEdit) << '\n';
        }
        for (int n = 0; n < 2000; ++n) {
            std::string text = n % 2 ? "-" : "";
            // Gives whole numbers from 0 to 9099 whose hundreds digit is 0: the digits 7, 4 and 2
            // make 7042.
            text += std::to_string(digits(random) * 1000 + digits(random) * 10 + digits(random));
            const int fraction = count(random);
            // When no fraction digits follow, each third text still gets the separator, so texts
            // ending in it, such as "7042,", are read too.
            if (fraction > 0 || n % 3 == 0) text += separator;
            for (int k = 0; k < fraction; ++k) text += char('0' + digits(random));
            const auto d = int16_t(decimals(random));
            SetItemNumberRange(kEdit, 0, -1e7, 1e7, d);
            Set(kEdit, text);
            lines << "R\t" << text << '\t' << d << '\t' << Hex(GetItemNumber(kEdit)) << '\n';
        }
        const ReferenceCheck check = RunReferenceCheck(script + " " + l.locale, lines.str());
        // The output is cut to 2000 characters to keep a failure with many differing lines
        // readable.
        EXPECT_EQ(check.status, 0) << l.locale << "\n" << check.output.substr(0, 2000);
    }
}

}  // namespace
