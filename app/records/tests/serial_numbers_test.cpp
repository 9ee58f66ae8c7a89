// Advancing serial texts: the last run of digits counts, its width is kept
// or grows, the text around it stays.
#include "app/records/serial_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
        {"2147483647", 1, "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(Advanced(c.text, c.increment), c.next) << c.text;
}

TEST(SerialNumbers, GrowingTextStopsAt255Characters) {
    const std::string full = "9" + std::string(254, 'x');
    const std::string next = Advanced(full, 1);
    EXPECT_EQ(next.size(), 255u);
    EXPECT_EQ(next.substr(0, 3), "10x");
}

}  // namespace
