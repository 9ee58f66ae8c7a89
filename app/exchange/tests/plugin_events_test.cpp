// The plug-in event log: kept in order, and bounded over a long session.
#include "app/exchange/plugin_events.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginEventsTest, ALongSessionKeepsOnlyTheNewestEventsInOrder) {
    ClearPluginEventLog();
    uint8_t key[] = {2, 0, 0};
    for (int i = 0; i < 5000; ++i) {
        key[1] = uint8_t(i >> 8);
        key[2] = uint8_t(i);
        SendPluginEvent(int16_t(i % 3), nullptr, key);
    }
    const std::vector<PluginEvent>& log = PluginEventLog();
    ASSERT_GE(log.size(), 512u);
    ASSERT_LE(log.size(), 1024u);
    const size_t first = 5000 - log.size();  // the events kept are the last ones sent
    for (size_t i = 0; i < log.size(); ++i) {
        const size_t sent = first + i;
        ASSERT_EQ(log[i].event, int16_t(sent % 3)) << i;
        ASSERT_EQ(log[i].value, (std::vector<uint8_t>{2, uint8_t(sent >> 8), uint8_t(sent)})) << i;
    }
    ClearPluginEventLog();
    EXPECT_TRUE(PluginEventLog().empty());
}

}  // namespace
