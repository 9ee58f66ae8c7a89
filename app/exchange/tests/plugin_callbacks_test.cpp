// The value-list entries of the plug-ins' call-back table: a list read
// through them as a plug-in reads it, and a missing source file that a
// plug-in's open reports to nobody.
#include "app/exchange/plugin_callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/records/file_references.h"
#include "app/support/errors.h"
#include "record_set_support.h"
#include "value_list_support.h"

namespace {

using namespace recordsettest;

// Fetches entries from the call-back table by slot and casts each to the signature the caller
// names, then takes one reader through open, step, reset, item listing and close. A second open,
// on a list whose source file was deleted, must return its error code, give no reader and leave
// the error hook silent.
template <typename Fn>
Fn Slot(int16_t slot) {
    const PluginCallback entry = GetPluginCallback(slot);
    EXPECT_NE(entry, nullptr) << slot;
    return reinterpret_cast<Fn>(entry);
}

// At namespace scope so that the hook, a lambda without captures, can reach it.
std::vector<int16_t> g_reported;

class PluginCallbacksTest : public RecordSetTest {};

TEST_F(PluginCallbacksTest, ValueListsReadThroughTheTable) {
    DocumentRecord* d = File("F.QZ3");
    const auto custom = valuelisttest::SaveCustomValueList(d, "A\rB\r");
    const auto open = Slot<PluginOpenValueListFn>(kCallbackOpenValueList);
    const auto step = Slot<PluginStepValueListFn>(kCallbackStepValueList);
    ValueListReader* reader = nullptr;
    ASSERT_EQ(open(d, d, custom.data(), &reader, nullptr, 0, 0, 1), 0);
    std::vector<std::string> items;
    uint8_t item[256];
    // Items are counted strings, so {1, 'A'} becomes "A"; a false step ends the list.
    while (step(reader, 1, item, nullptr, nullptr, nullptr, nullptr))
        items.emplace_back(item + 1, item + 1 + item[0]);
    EXPECT_EQ(items, (std::vector<std::string>{"A", "B"}));
    Slot<PluginResetValueListFn>(kCallbackResetValueList)(reader);
    // The loop above ran to the end, so getting 'A' again shows that the reset went back to the
    // start.
    ASSERT_TRUE(step(reader, 1, item, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(item[1], 'A');
    int32_t count = 0;
    Handle text = Slot<PluginValueListItemsFn>(kCallbackValueListItems)(nullptr, reader, &count);
    // Both items are counted although one step was already taken since the reset.
    EXPECT_EQ(count, 2);
    DisposeHandle(text);
    Slot<PluginCloseValueListFn>(kCallbackCloseValueList)(reader);

    // A field's values in a file that is gone: 100, and nobody is asked.
    const FileSpec gone = Spec("Gone.QZ3");
    loopbacktest::CreateDatabase(gone);
    Key reference(objects::kNameRoom);
    AddFileReference(d, &gone, reference.data());
    // The file is deleted only after its reference is stored, so the definition names a file that
    // no longer exists.
    ASSERT_EQ(std::remove(host("Gone.QZ3").c_str()), 0);
    std::string definition(kValueListDefinitionSize, '\0');
    definition[1] = 1;
    const Key field = FieldKey(1);
    std::copy(field.begin(), field.end(), definition.begin() + kValuesFieldAt);
    // The extra 1 takes in the length byte in front of the characters.
    std::copy(reference.begin(), reference.begin() + reference[0] + 1,
              definition.begin() + kSourceFileAt);
    const auto fromGone = valuelisttest::SaveValueList(d, definition, "");
    g_reported.clear();
    SetErrorReportHookForTest([](int16_t code) { g_reported.push_back(code); });
    EXPECT_EQ(open(d, d, fromGone.data(), &reader, nullptr, 0, 0, 1), kValueListNoSource);
    // The reader still held the pointer closed above, so null here shows that the failed open
    // cleared it.
    EXPECT_EQ(reader, nullptr);
    EXPECT_TRUE(g_reported.empty());
    // Removed so that later errors are not recorded in g_reported.
    SetErrorReportHookForTest(nullptr);
}

}  // namespace
