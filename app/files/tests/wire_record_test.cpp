// The bytes a guest and its host exchange, checked by a decoder written from
// the protocol's tables rather than from this code.
#include <cstdio>
#include <fstream>

#include "loopback_support.h"

namespace {

using namespace loopbacktest;

class WireRecordTest : public LoopbackTest {
  protected:
    // The decoder's verdict on a record: empty when it accepts it, else
    // what it printed.
    std::string Check(const std::vector<std::string>& lines) const {
        const std::string path = host("wire.txt");
        {
            std::ofstream out(path);
            for (const std::string& line : lines) out << line << '\n';
        }
        const std::string command =
            "python3 " QX_TEST_SCRIPTS "/wire_check.py " + path + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return "no python";
        std::string output;
        char line[256];
        while (fgets(line, sizeof line, p)) output += line;
        return pclose(p) == 0 ? "" : output;
    }
};

TEST_F(WireRecordTest, RecordedExchangesDecodeByTheTables) {
    ASSERT_NE(HostFile("H.QZ3"), nullptr);
    recordHex(TRUE);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    const slots::Slot g = guest->workingFile;
    const uint8_t key[] = {3, 2, 'k', '1'};
    const uint8_t key2[] = {3, 2, 'k', '2'};
    const uint8_t level[] = {3, 2, 'L', 'v'};
    std::vector<uint8_t> value(600);
    for (size_t i = 0; i < value.size(); ++i) value[i] = uint8_t(i * 13);
    ASSERT_TRUE(SlotPutSized(g, key, value));
    const uint8_t small[] = {2, 'h', 'i'};
    SlotPut(g, key2, small);
    std::vector<uint8_t> got(1010);
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(g, key, got, &length));
    EXPECT_EQ(length, 600);
    slots::Slot cursor = slots::kNoSlot;
    NewSlot(&cursor);
    SlotCopyPtr(g, cursor);
    ReturnedKey k;
    ASSERT_TRUE(SlotNextSized(cursor, k.data(), got, &length));
    SlotNextSized(cursor, k.data(), got, &length);
    SlotPrevSized(cursor, k.data(), got, &length);
    slots::Slot sub = slots::kNoSlot;
    NewSlot(&sub);
    EXPECT_FALSE(SlotFindLevel(g, level, sub));
    SlotCreateLevel(g, level, sub);
    EXPECT_TRUE(SlotFindLevel(g, level, sub));
    EXPECT_TRUE(SlotDeleteFound(g, key2));
    SlotFreeId(sub);
    SlotFreeId(cursor);
    recordHex(FALSE);

    // The decoder accepts the run as recorded, and refuses it with the
    // value length of the 600-byte put in the machine's order.
    std::vector<std::string> lines = Recorded();
    EXPECT_EQ(Check(lines), "") << "as recorded";
    for (std::string& line : lines)
        if (line.rfind("> ", 0) == 0 && line.substr(6, 2) == "09" && line.substr(10, 4) == "0258")
            line.replace(10, 4, "5802");
    EXPECT_NE(Check(lines), "") << "little-endian length";
}

}  // namespace
