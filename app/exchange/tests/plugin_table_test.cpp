// The plug-in list over plug-ins registered in-process: order by name, the
// name block, their strings, and external functions found and called by
// name.
#include "app/exchange/plugin_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/support/memory_calls.h"

namespace {

std::string Text(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string TextOf(Handle h) {
    return h ? std::string(reinterpret_cast<const char*>(*h), GetHandleSize(h)) : std::string();
}

// The answer names the plug-in, the function's index and the parameter.
template <char Tag>
void Answer(PluginCall* call) {
    ASSERT_EQ(call->message, kPluginExternalFunction);
    const std::string text =
        std::string(1, Tag) + std::to_string(call->parameter1) + ":" + TextOf(call->parameter2);
    SetHandleSize(call->result, uint32_t(text.size()));
    std::memcpy(*call->result, text.data(), text.size());
}

class PluginTableTest : public ::testing::Test {
  protected:
    void SetUp() override { ForgetPlugins(); }
    void TearDown() override { ForgetPlugins(); }

    // Registered in this order: the list sorts them B1, B2 (equal names in
    // order of registration), then C; A has no functions.
    PluginModule c_{{{128, "Gamma"}, {144, "Twice"}, {145, "Half"}}, &Answer<'C'>};
    PluginModule b1_{{{128, "Beta"}, {144, "Twice"}, {146, "Skipped"}}, &Answer<'1'>};
    PluginModule a_{{{128, "Alpha"}, {129, "No functions"}}, &Answer<'A'>};
    PluginModule b2_{{{128, "Beta"}, {144, "Caf\xE9"}}, &Answer<'2'>};

    void RegisterAll(bool firstBetaEnabled) {
        RegisterPlugin(&c_, true);
        RegisterPlugin(&b1_, firstBetaEnabled);
        RegisterPlugin(&a_, true);
        RegisterPlugin(&b2_, true);
    }
};

TEST_F(PluginTableTest, ListSortedByNameWithTheNameBlockBehind) {
    RegisterAll(true);
    ASSERT_EQ(PluginCount(), 4);
    const PluginModule* order[] = {&a_, &b1_, &b2_, &c_};
    const int16_t counts[] = {0, 1, 1, 2};
    for (int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(PluginRecordAt(i)->module, order[i]) << i;
        EXPECT_EQ(PluginRecordAt(i)->functionCount, counts[i]) << i;
    }
    EXPECT_EQ(PluginRecordAt(4), nullptr);
    EXPECT_EQ(PluginRecordAt(-1), nullptr);
    // The names stop at the first missing string (145 of the first Beta).
    const std::vector<uint8_t> expected = {5, 'T', 'w', 'i', 'c', 'e', 4, 'C', 'a', 'f', 0x8E,
                                           5, 'T', 'w', 'i', 'c', 'e', 4, 'H', 'a', 'l', 'f'};
    EXPECT_EQ(PluginFunctionNames(), expected);
}

TEST_F(PluginTableTest, StringsMappedCutAndMissing) {
    const std::string longName(300, 'x');
    PluginModule module{{{128, longName}, {129, "Caf\xE9"}}, nullptr};
    RegisterPlugin(&module, true);
    const PluginRecord* record = PluginRecordAt(0);
    uint8_t out[256] = {3, 'o', 'l', 'd'};
    LoadPluginString(nullptr, 128, out);
    EXPECT_EQ(Text(out), "old");  // no record: untouched
    LoadPluginString(record, 128, out);
    EXPECT_EQ(Text(out), std::string(255, 'x'));
    LoadPluginString(record, 129, out);
    EXPECT_EQ(Text(out), "Caf\x8E");  // cp1252 e acute in the Macintosh set
    LoadPluginString(record, 130, out);
    EXPECT_EQ(out[0], 0);
}

TEST_F(PluginTableTest, ExternalFunctionsCalledByName) {
    struct Case {
        bool firstBetaEnabled;
        const char* name;
        bool found;
        const char* answer;
    };
    const Case cases[] = {
        {true, "Twice", true, "10:p"},   // the first plug-in in list order that has it
        {false, "Twice", true, "C0:p"},  // a disabled plug-in's names are passed over
        {true, "Half", true, "C1:p"},    // the index within its own plug-in
        {true, "Caf\x8E", true, "20:p"},
        {true, "twice", false, ""},    // names compare with regard to case
        {true, "Skipped", false, ""},  // after a missing string
        {true, "", false, ""},
    };
    for (const Case& c : cases) {
        ForgetPlugins();
        RegisterAll(c.firstBetaEnabled);
        uint8_t name[256];
        name[0] = uint8_t(std::strlen(c.name));
        std::memcpy(name + 1, c.name, name[0]);
        Handle parameter = NewHandle(1);
        **parameter = 'p';
        Handle result = NewHandle(0);
        EXPECT_EQ(CallExternalFunction(name, parameter, result), c.found) << c.name;
        EXPECT_EQ(TextOf(result), c.answer) << c.name;
        DisposeHandle(parameter);
        DisposeHandle(result);
    }
    ForgetPlugins();
    EXPECT_FALSE(
        CallExternalFunction(reinterpret_cast<const uint8_t*>("\5Twice"), nullptr, nullptr));
}

}  // namespace
