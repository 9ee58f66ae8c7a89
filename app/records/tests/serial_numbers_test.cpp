// Advancing serial texts: the last run of digits counts at any length, its
// width is kept or grows, the text around it stays; checked by hand and
// against serial_reference.py (Python's integers).
#include "app/records/serial_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference_script.h"

namespace {

std::string Advanced(const std::string& text, int32_t increment) {
    uint8_t buffer[256] = {uint8_t(text.size())};
    std::memcpy(buffer + 1, text.data(), text.size());
    IncrementSerialNumber(buffer, increment);
    return std::string(buffer + 1, buffer + 1 + buffer[0]);
}

TEST(SerialNumbers, LastRunOfDigitsCountsUp) {
    struct Case {
        const char* text;
        int32_t increment;
        const char* next;
    } const cases[] = {
        {"INV-0099", 1, "INV-0100"},
        {"X9Y", 1, "X10Y"},
        {"no digits", 5, "no digits"},
        {"A009", 1, "A010"},
        {"12-0099-A", 7, "12-0106-A"},
        {"", 1, ""},
        {"7", 0, "7"},
        {"10", -3, "07"},
        {"999", 1, "1000"},
        {"2147483647", 1, "2147483648"},
        {"INV-4294967295", 1, "INV-4294967296"},
        {"9780306406157", 1, "9780306406158"},
        {"99999999999999999999", 1, "100000000000000000000"},
        {"0", -1, "-1"},
        {"-1", 1, "0"},
        {"-0099", -1, "-0100"},
        {"INV-0003", -5, "INV-0000"},
        {"A1000", -1, "A0999"},
    };
    for (const Case& c : cases) EXPECT_EQ(Advanced(c.text, c.increment), c.next) << c.text;
}

TEST(SerialNumbers, GrowingTextStopsAt255Characters) {
    const std::string full = "9" + std::string(254, 'x');
    const std::string next = Advanced(full, 1);
    EXPECT_EQ(next.size(), 255u);
    EXPECT_EQ(next.substr(0, 3), "10x");
}

// Runs of every length that once wrapped, with text around them, counted
// up and down by 1 and 1000, four values each.
TEST(SerialNumbers, RunsOfAnyLengthMatchTheReference) {
    const std::string runs[] = {
        "0", "9", "99", "2147483647", "4294967295", "9780306406157", "18446744073709551615"};
    const char* shapes[][2] = {{"", ""}, {"INV-", ""}, {"", "-B"}, {"A", "Z"}, {"-", ""}};
    const int32_t steps[] = {1, -1, 1000, -1000};
    std::vector<std::pair<std::string, int32_t>> cases;
    std::ostringstream input;
    for (const std::string& run : runs)
        for (const auto& shape : shapes)
            for (const int32_t step : steps) {
                cases.emplace_back(shape[0] + run + shape[1], step);
                input << cases.back().first << '\t' << step << "\t4\n";
            }
    const auto lines =
        ReferenceLines(QX_TEST_SCRIPTS "/serial_reference.py", input.str(), cases.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [initial, step] = cases[i];
        std::vector<std::string> ours = {initial};
        while (ours.size() < 4) ours.push_back(Advanced(ours.back(), step));
        EXPECT_EQ(ours, lines[i]) << initial << " by " << step;
    }
}

// 10,000 increments of random texts: runs of 1 to 20 digits (past 32 and
// 64 bits), letters or a minus sign around them, increments of either sign
// up to a billion, ten increments a text.
TEST(SerialNumbers, RandomRunsMatchTheReference) {
    std::mt19937 random(71);
    const auto digits = [&](int n) {
        std::string run;
        for (int i = 0; i < n; ++i) run += char('0' + random() % 10);
        return run;
    };
    const char* const around[] = {"", "-", "INV-", "A", "x9y", "-12-"};
    std::vector<std::pair<std::string, int32_t>> cases;
    std::ostringstream input;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = std::string(around[random() % 6]) +
                                 digits(int(1 + random() % 20)) + around[random() % 3 * 2 % 6];
        const int32_t magnitude = int32_t(1 + random() % (i % 2 ? 1000000000u : 100u));
        const int32_t step = random() % 3 == 0 ? -magnitude : magnitude;
        cases.emplace_back(text, step);
        input << text << '\t' << step << "\t11\n";
    }
    const auto lines =
        ReferenceLines(QX_TEST_SCRIPTS "/serial_reference.py", input.str(), cases.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [initial, step] = cases[i];
        std::vector<std::string> ours = {initial};
        while (ours.size() < 11) ours.push_back(Advanced(ours.back(), step));
        EXPECT_EQ(ours, lines[i]) << initial << " by " << step;
    }
}

}  // namespace
