// Field uses that block a deletion or a change of type, and the references
// dropped with a field from find requests, sort orders and import and
// export orders.
#include "app/records/field_uses.h"

#include <gtest/gtest.h>

#include "app/records/calc_services.h"
#include "app/records/field_catalog.h"
#include "app/records/field_records.h"
#include "app/records/sort_orders.h"
#include "app/records/stored_orders.h"
#include "app/slots/long_value_slots.h"
#include "edit_support.h"
#include "field_catalog_support.h"

namespace {

using namespace edittest;

// Checks how uses of a field are found, and what is removed when a field is deleted or changes
// type. The fixture defines F and G as number fields and installs a calculation service that looks
// for field ids among code bytes. Its helpers store a summary, formula or lookup, and Use asks
// FindFieldUse whether that counts. The later tests build import, export, find and sort entries by
// hand, run the removal or the deletion, and read the lists back. The helpers write straight into
// the file's slots, so their byte layouts must match what the readers take apart.
constexpr uint8_t kF = 20, kG = 21, kUser = 22;

// Formula code: the ids of the fields it names, one byte each.
class IdListCalc final : public CalcServices {
  public:
    bool FormulaReferencesField(const uint8_t* field, const uint8_t* code,
                                int32_t length) override {
        // A key is a length byte followed by its bytes, so field[field[0]] is the last one: {2, 1,
        // 20} gives 20. This tells fields apart only while their ids fit in one byte, as the ids
        // here do.
        return std::memchr(code, field[field[0]], size_t(length)) != nullptr;
    }
};

class FieldUseTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        // The previous services are kept for TearDown to put back. calc_ is a member of the
        // fixture, so it must not stay installed after the fixture is destroyed.
        old_ = InstallCalcServices(&calc_);
        Define(d_, kF, kFieldData, kFieldNumber);
        Define(d_, kG, kFieldData, kFieldNumber);
    }
    void TearDown() override {
        InstallCalcServices(old_);
        EditTest::TearDown();
    }
    void Summary(uint8_t field, uint8_t kind, uint8_t first, uint8_t second) {
        Define(d_, field, kFieldSummary, kFieldNumber);
        SummaryRecord record{.kind = kind};
        // Three bytes are the whole key of a one-byte id, length included: {2, 1, 20}. When second
        // is 0 the record keeps its default second key.
        std::copy_n(FieldKey(first).data(), 3, record.field.begin());
        if (second) std::copy_n(FieldKey(second).data(), 3, record.second.begin());
        PutFieldRecord5(d_, FieldKey(field).data(), record);
    }
    // Stores the ids as the field's code of the given kind, replacing what an earlier call stored
    // there. The handle still belongs to this helper after the put, so it is disposed of here.
    void Code(uint8_t field, uint8_t kind, std::vector<uint8_t> ids) {
        Handle h = NewHandle(uint32_t(ids.size()));
        std::memcpy(*h, ids.data(), ids.size());
        PutFieldBigRecord(d_, FieldKey(field).data(), kind, h);
        DisposeHandle(h);
    }
    // The definition carries the lookup option, and the record says which field is copied and
    // through which relationship. Redefining the field without that option stops the lookup from
    // counting, which the calculation steps further down depend on.
    void Lookup(uint8_t field, uint8_t source, uint8_t relation) {
        Define(d_, field, kFieldData, kFieldText, false, 1u << 10);
        LookupRecord record;
        std::copy_n(FieldKey(source).data(), 3, record.copiedFrom.begin());
        std::copy_n(FieldKey(relation).data(), 3, record.relationship.begin());
        const uint8_t none[] = {0};
        StoreLookupRecords(d_, FieldKey(field).data(), record, none);
    }
    // Class and type 0 ask about deletion; other values ask about a change to that class and type.
    // The user comes back as a key and is reduced to its last byte, so {2, 1, 22} gives 22 and an
    // empty key gives 0.
    int16_t Use(uint8_t field, uint8_t newClass, uint8_t newType, uint8_t flags,
                uint8_t* user = nullptr) {
        uint8_t out[256];
        const int16_t r = FindFieldUse(d_, FieldKey(field).data(), newClass, newType, flags, out);
        if (user) *user = out[0] ? out[out[0]] : 0;
        return r;
    }
    IdListCalc calc_;
    CalcServices* old_ = nullptr;
};

TEST_F(FieldUseTest, SummariesBreakOnlyForTheirKindsNewTypes) {
    struct Case {
        const char* name;
        uint8_t kind;
        bool second;
        uint8_t newClass, newType;
        bool used;
    } const cases[] = {
        {"count to text", 3, false, kFieldData, kFieldText, false},
        {"count to summary", 3, false, kFieldSummary, kFieldNumber, true},
        {"count to global", 3, false, kFieldGlobal, kFieldNumber, true},
        {"average first to date", 2, false, kFieldData, kFieldDate, false},
        {"average second to date", 2, true, kFieldData, kFieldDate, true},
        {"average second to global", 2, true, kFieldGlobal, kFieldNumber, false},
        {"average first to text", 2, false, kFieldData, kFieldText, true},
        {"fraction second to text", 7, true, kFieldData, kFieldText, false},
        {"fraction second to container", 7, true, kFieldData, kFieldContainer, true},
        {"total to date", 1, false, kFieldData, kFieldDate, false},
        {"total to container", 1, false, kFieldData, kFieldContainer, true},
    };
    for (const Case& c : cases) {
        // F takes the role under test and G fills the other one: with second set, G is summarized
        // and F is the second field. Each pass redefines field 22, so no case sees the summary of
        // the one before.
        Summary(kUser, c.kind, c.second ? kG : kF, c.second ? kF : 0);
        uint8_t user = 0;
        // Only the summary flag is passed, so the answer depends on the kind, on F's role in it
        // and on the new class and type. A count, for example, survives a change to text but not
        // one to a global.
        EXPECT_EQ(Use(kF, c.newClass, c.newType, kUseSummaries, &user) == kUsedByField, c.used)
            << c.name;
        if (c.used) {
            EXPECT_EQ(user, kUser) << c.name;
        }
        // Deletion asks every field: any summary use counts.
        EXPECT_EQ(Use(kF, 0, 0, kUseFields), kUsedByField) << c.name;
    }
}

TEST_F(FieldUseTest, CalculationsLookupsAndRelationshipsUseTheField) {
    // Nothing refers to F yet, which shows that the uses found below come from what this test
    // adds.
    EXPECT_EQ(Use(kF, 0, 0, 0xF), kNoUse);
    // A lookup through a relationship to another file does not count, nor
    // one of the field itself; one through a self-relationship does.
    DocumentRecord* other = File("O.QZ3");
    DefineFields(other);
    // Relationship 30 leads to the other file, so the id 20 in the lookup through it means a field
    // over there and not this file's F.
    RelateFiles(d_, 30, other, 0);
    Lookup(kUser, kF, 30);
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kNoUse);
    Relate(d_, 31, kName, kMatch);
    // F now looks itself up. That must not block its own deletion, or such a field could not be
    // deleted at all.
    Lookup(kF, kF, 31);
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kNoUse);
    Lookup(kUser, kF, 31);
    uint8_t user = 0;
    EXPECT_EQ(Use(kF, 0, 0, kUseFields, &user), kUsedByField);
    EXPECT_EQ(user, kUser);
    EXPECT_EQ(Use(kF, 0, 0, kUseSummaries), kNoUse) << "lookups are not summaries";

    // A calculation, an auto-enter calculation, a validation calculation.
    Define(d_, kUser, kFieldStoredCalc, kFieldNumber);
    // Field 22 was just redefined without the lookup option, so its earlier lookup of F no longer
    // counts, and code naming only G gives no use.
    Code(kUser, kFieldCodeKind, {kG});
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kNoUse);
    Code(kUser, kFieldCodeKind, {kG, kF});
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kUsedByField);
    // The code naming G and F is still stored from the step before. The auto-enter option alone
    // makes it count again, now for a plain data field.
    Define(d_, kUser, kFieldData, kFieldNumber, false, 1u << 3);
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kUsedByField);
    // The summary starts zeroed and replaces the whole definition, so the auto-enter option is not
    // carried over and the use has to come from the validation code stored next.
    FieldDefSummary s{};
    s.fieldClass = kFieldData, s.type = kFieldNumber, s.access = 1, s.options2 = 1;
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kUser).data(), &s);
    Code(kUser, kFieldValidationCodeKind, {kF});
    EXPECT_EQ(Use(kF, 0, 0, kUseFields), kUsedByField);

    // A relationship matching on it.
    Relate(d_, 32, kF, kMatch);
    // The user reported for this kind of use is the relationship's key, hence 32 and not a field
    // id.
    EXPECT_EQ(Use(kF, 0, 0, kUseRelationships, &user), kUsedByRelationship);
    EXPECT_EQ(user, 32);
}

// A flat calculation whose code is the ids given.
std::vector<uint8_t> Flat(std::vector<uint8_t> ids) {
    // The code follows an 18-byte header that is zero except for the code length at byte 5.
    // Flat({21, 20}) is 20 bytes long with f[5] = 2; the single length byte limits the code to 255
    // ids.
    std::vector<uint8_t> f(18, 0);
    f[5] = uint8_t(ids.size());
    f.insert(f.end(), ids.begin(), ids.end());
    return f;
}

TEST_F(FieldUseTest, ScriptStepCalculationsUseTheField) {
    struct Case {
        const char* name;
        uint8_t code;
        uint32_t flags;
        bool replace;  // stored as a Replace step's options
        bool used;
    } const cases[] = {
        {"set field", 76, 0x4000, false, true},
        {"if", 68, 0x4000, false, true},
        {"without the calculation flag", 76, 0, false, false},
        {"another step", 35, 0x4000, false, false},
        {"calculated replace", 91, 0x4000, true, true},
    };
    for (const Case& c : cases) {
        slots::Slot w = d_->workingFile;
        // Clears the scripts of the previous case, so that its step and calculation cannot answer
        // for this one.
        SlotDelete(w, FieldKey(17).data());
        // The path ends in script id 3, which is the user the search is expected to report.
        const Key script = Join({FieldKey(17), FieldKey(5), FieldKey(3)});
        // Step 1: option bytes at 6 ("s1").
        uint8_t step[12] = {11,
                            c.code,
                            uint8_t(c.flags >> 24),
                            uint8_t(c.flags >> 16),
                            uint8_t(c.flags >> 8),
                            uint8_t(c.flags),
                            2,
                            's',
                            '1'};
        // The step holds its length 11, the step code, the flags with the high byte first (0x4000
        // becomes 0, 0, 0x40, 0) and the option key "s1". That key is what ties the step to its
        // calculation.
        SlotPutSized(w, Join({script, FieldKey(5), RecordKey(1)}).data(), step);
        // F comes second in the code, so a search that looked only at the first id would miss it.
        std::vector<uint8_t> value = Flat({kG, kF});
        if (c.replace) {
            // A Replace step keeps the calculation behind 268 bytes of options, with its length at
            // byte 11. The 20 bytes from Flat make a value of 288 bytes, and the search has to
            // skip the options to reach the code.
            std::vector<uint8_t> options(268, 0);
            options[1] = 2;
            options[11] = uint8_t(value.size());
            options.insert(options.end(), value.begin(), value.end());
            value = options;
        }
        Handle h = NewHandle(uint32_t(value.size()));
        std::memcpy(*h, value.data(), value.size());
        // The key below the script ends in the same length-prefixed "s1" that the step carries.
        // With a different one the step would not lead to this calculation.
        const Key calc = Join({script, Key{5, 1, 7, 2, 's', '1'}});
        SlotBigPut(w, calc.data(), h, int32_t(value.size()));
        DisposeHandle(h);
        uint8_t user = 0;
        EXPECT_EQ(Use(kF, 0, 0, kUseScripts, &user), c.used ? kUsedByScript : kNoUse) << c.name;
        if (c.used) {
            EXPECT_EQ(user, 3) << c.name;
        }
        // Id 22 is not in the code {21, 20}, so a matching step alone must not count as a use.
        EXPECT_EQ(Use(kG + 1, 0, 0, kUseScripts), kNoUse) << c.name;
    }
}

// Levels under a parent level: the import order entries, a find request
// and a sort order, as the dialogs store them.
struct Lists {
    // Adds one entry {3, flag, 1, id} keyed by the id, so entries read back in id order. It is
    // called once per field, and a second call must leave the first entry in place.
    static void Import(slots::Slot level, uint8_t id, uint8_t flag) {
        slots::Slot order = slots::kNoSlot;
        NewSlot(&order);
        SlotOpenLevel(level, FieldKey(11).data(), order);
        const uint8_t value[] = {3, flag, 1, id};
        SlotPut(order, RecordKey(id).data(), value);
        SlotFreeId(order);
    }
    // Gives (id, flag) pairs from bytes 3 and 1 of each value, in key order. A level that does not
    // exist gives an empty list, and the slot id is freed either way.
    static std::vector<std::pair<uint8_t, uint8_t>> Imports(slots::Slot level) {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        slots::Slot order = slots::kNoSlot;
        NewSlot(&order);
        if (SlotFindLevel(level, FieldKey(11).data(), order)) {
            // An empty key starts the walk at the first entry; SlotNext then works on from the key
            // it last returned, so the same buffer has to be passed each time.
            uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
            while (SlotNext(order, key, value)) out.emplace_back(value[3], value[1]);
        }
        SlotFreeId(order);
        return out;
    }
    // Export entries {relationship, 0, field key, 0, rest} in key order.
    static void Exports(slots::Slot level, std::vector<std::vector<uint8_t>> fields) {
        slots::Slot order = slots::kNoSlot;
        NewSlot(&order);
        SlotCreateLevel(level, kExportOrderLevel.data(), order);
        uint8_t n = 0;
        for (const auto& field : fields) {
            std::vector<uint8_t> value{0, 'R', 0};
            value.insert(value.end(), field.begin(), field.end());
            value.insert(value.end(), {0, 'x'});
            // The length byte does not count itself. For F the value is {7, 'R', 0, 2, 1, 20, 0,
            // 'x'}, 8 bytes in all.
            value[0] = uint8_t(value.size() - 1);
            // Keys are numbered from 1 in the order given, not taken from the field id, so one
            // field can appear twice in an export order.
            SlotPut(order, RecordKey(++n).data(), value.data());
        }
        SlotFreeId(order);
    }
    // The field ids of the export entries, in key order.
    static std::vector<uint8_t> ExportIds(slots::Slot level) {
        std::vector<uint8_t> out;
        slots::Slot order = slots::kNoSlot;
        NewSlot(&order);
        if (SlotFindLevel(level, kExportOrderLevel.data(), order)) {
            uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
            uint8_t relation[256], field[256], rest[256];
            while (SlotNext(order, key, value)) {
                SplitExportOrderEntry(value, relation, field, rest);
                out.push_back(field[0] ? field[field[0]] : 0);
            }
        }
        SlotFreeId(order);
        return out;
    }
};

TEST_F(FieldUseTest, ReferencesGoFromTheFileAndEveryScript) {
    slots::Slot w = d_->workingFile;
    // Scripts 1 and 2, each with an import order naming F and G.
    std::vector<slots::Slot> scripts;
    // The script levels stay open in the vector so that they can be read after the removal; the
    // last loop frees them.
    for (uint8_t s : {uint8_t(1), uint8_t(2)}) {
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        SlotCreateLevel(w, Join({FieldKey(17), FieldKey(5), FieldKey(s)}).data(), level);
        Lists::Import(level, kF, 0);
        Lists::Import(level, kG, 0);
        Lists::Exports(level, {FieldKey(kG), FieldKey(kF)});
        scripts.push_back(level);
    }
    Lists::Import(w, kF, 1);
    Lists::Import(w, kG, 1);
    // The file's export order names F twice: only the first entry goes.
    Lists::Exports(w, {FieldKey(kF), FieldKey(kG), FieldKey(kF)});
    // A stored find request with criteria in F and G.
    const Key request = Join({FieldKey(6), FieldKey(5), RecordKey(1)});
    // A length byte and the single character '5'.
    const uint8_t criterion[] = {1, '5'};
    SlotPut(w, Join({request, FieldKey(kF)}).data(), criterion);
    SlotPut(w, Join({request, FieldKey(kG)}).data(), criterion);
    // A sort order on F then G.
    for (uint8_t id : {kF, kG}) {
        // The field key starts at byte 2, after a zero byte and the direction.
        uint8_t entry[kSortEntryBytes] = {0, kSortAscending};
        std::memcpy(entry + 2, FieldKey(id).data(), 3);
        SlotPutSized(w, Join({FieldKey(10), RecordKey(id)}).data(), entry);
    }
    const uint8_t none[] = {0};
    // The sort order names F before the removal; the same call has to answer false afterwards.
    EXPECT_TRUE(ProcessKeyRange(w, none, FieldKey(kF).data(), false));

    // Becoming Container: the import entries only switched off; an export
    // entry goes all the same, one per pass.
    RemoveFieldReferences(d_, FieldKey(kF).data(), true);
    using Entries = std::vector<std::pair<uint8_t, uint8_t>>;
    using Ids = std::vector<uint8_t>;
    // F's import entry stays with its flag turned from 1 to 0, while G's flag is untouched.
    EXPECT_EQ(Lists::Imports(w), (Entries{{kF, 0}, {kG, 1}}));
    EXPECT_EQ(Lists::ExportIds(w), (Ids{kG, kF})) << "only the first match";
    EXPECT_FALSE(ProcessKeyRange(w, none, FieldKey(kF).data(), false));
    EXPECT_TRUE(ProcessKeyRange(w, none, FieldKey(kG).data(), false));
    uint8_t v[256];
    EXPECT_FALSE(SlotGet(w, Join({request, FieldKey(kF)}).data(), v));
    EXPECT_TRUE(SlotGet(w, Join({request, FieldKey(kG)}).data(), v)) << "other criteria stay";

    // Deleted: gone from the file's and both scripts' import orders.
    RemoveFieldReferences(d_, FieldKey(kF).data(), false);
    EXPECT_EQ(Lists::Imports(w), (Entries{{kG, 1}}));
    // The second F entry, left by the first pass, goes in this one.
    EXPECT_EQ(Lists::ExportIds(w), (Ids{kG}));
    for (slots::Slot s : scripts) {
        EXPECT_EQ(Lists::Imports(s), (Entries{{kG, 0}}));
        EXPECT_EQ(Lists::ExportIds(s), (Ids{kG}));
        SlotFreeId(s);
    }
}

// What the report call-back saw, and how it should answer the deletion question. It is kept in a
// global because Report is a plain function with no context argument.
struct Reports {
    std::vector<std::pair<int16_t, std::string>> seen;
    bool confirm = false;
};
Reports g_reports;
// The code is passed in and out: setting 3200 to 0 confirms the deletion, and leaving it declines.
// The name is length-prefixed and may be null, which is recorded as an empty string.
void Report(DocumentRecord*, const uint8_t*, int16_t* code, const uint8_t* name) {
    g_reports.seen.emplace_back(*code, name ? std::string(name + 1, name + 1 + name[0]) : "");
    if (*code == 3200 && g_reports.confirm) *code = 0;
}

TEST_F(FieldUseTest, DeleteFieldRefusesUsedFieldsAndAsksFirst) {
    Relate(d_, 31, kName, kMatch);
    Lookup(kUser, kF, 31);
    // The using field needs a name here, because the refusal reports the user by name.
    fieldtest::CreateEmptyCatalogue(d_);
    uint8_t name[256] = {4, 'U', 's', 'e', 'r'};
    SetFieldName(d_, FieldKey(kUser).data(), name, false);
    g_reports = {};
    // The lookup through relationship 31 blocks the deletion. The single report shows that the
    // confirmation is not asked for when a field is in use.
    EXPECT_EQ(DeleteField(d_, FieldKey(kF).data(), Report), 3050);
    ASSERT_EQ(g_reports.seen.size(), 1u);
    EXPECT_EQ(g_reports.seen[0], (std::pair<int16_t, std::string>{3050, "User"}));

    // Declined, then confirmed.
    g_reports = {};
    // G has no users, so only the confirmation stands in the way. Declined, its code 3200 is
    // returned and the definition has to remain.
    EXPECT_EQ(DeleteField(d_, FieldKey(kG).data(), Report), 3200);
    FieldDefSummary s{};
    EXPECT_TRUE(FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kG).data(), &s));
    const Key request = Join({FieldKey(6), FieldKey(5), RecordKey(1)});
    const uint8_t criterion[] = {1, '5'};
    SlotPut(d_->workingFile, Join({request, FieldKey(kG)}).data(), criterion);
    g_reports = {};
    // Set after the reset, which puts confirm back to false.
    g_reports.confirm = true;
    EXPECT_EQ(DeleteField(d_, FieldKey(kG).data(), Report), 0);
    EXPECT_FALSE(
        FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kG).data(), &s));
    uint8_t v[256];
    // Deleting the field also removes its criterion from the stored find request.
    EXPECT_FALSE(SlotGet(d_->workingFile, Join({request, FieldKey(kG)}).data(), v));
    uint8_t pending[kPendingChangeSize] = {};
    // The buffer starts zeroed, so the ones checked below were written from the change pending for
    // the deleted field.
    GetPendingFieldChange(d_, FieldKey(kG).data(), 0, 0, 0, 0, pending);
    EXPECT_EQ(pending[18], 1);
    EXPECT_EQ(pending[5], 1);
}

}  // namespace
