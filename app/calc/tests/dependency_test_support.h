// A one-slot document whose field definitions are written directly (field
// n has the key {2, 1, n}), an assembler of formula code over the opcode
// table, and the lists read back as text.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../dependency_build.h"
#include "app/calc/field_dependencies.h"
#include "app/calc/formula_code.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/relationships.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "field_file_support.h"

namespace deptest {

// This fixed three-byte form works only while n fits in one byte; FK covers larger serial numbers.
// The leading 2 counts the bytes after it.
inline std::array<uint8_t, 3> F(uint8_t n) {
    return {2, 1, n};
}
// Field n's key for any n (a serial number of one or more bytes).
inline DepKey FK(uint32_t n) {
    // KeySegment::Serial decides how many bytes n takes, so callers must copy by key[0] and not
    // assume three bytes.
    return ToKey(KeyPath{KeySegment::Serial(n)}.data());
}
// These keys have the same shape as field keys: F(250) gives the same bytes as kRecalc. A test
// that defines field 0, 250, 253 or 255 would therefore share a key with one of them.
inline const uint8_t kNewRecord[] = {2, 1, 0};
inline const uint8_t kRecalc[] = {2, 1, 250};
inline const uint8_t kToday[] = {2, 1, 253};
inline const uint8_t kMaster[] = {2, 1, 255};

// Formula code from tokens: "7:n" field n's value, "8:n" field n alone,
// "r:m:n" field n through relationship m, "#x" a number, anything else an
// opcode by its name in the opcode table.
inline std::vector<uint8_t> Asm(std::initializer_list<std::string> tokens) {
    // Tokens are emitted in the order given, so operands come before their operator, as in
    // {"7:10", "#2", "*"}.
    std::vector<uint8_t> code;
    for (const std::string& t : tokens) {
        if (t.size() > 2 && (t[0] == '7' || t[0] == '8') && t[1] == ':') {
            const DepKey key = FK(uint32_t(std::atoi(t.c_str() + 2)));
            code.push_back(uint8_t(t[0] - '0'));
            // The key's length byte is left out of the code: "7:14" becomes the bytes 7, 1, 14.
            code.insert(code.end(), key.begin() + 1, key.begin() + 1 + key[0]);
        } else if (t.rfind("r:", 0) == 0) {
            // The search starts past "r:", so it finds the colon between the relationship and the
            // field. For "r:30:5" the first atoi stops at that colon and gives 30, the second
            // gives 5.
            const size_t colon = t.find(':', 2);
            const uint8_t relation[] = {2, 1, uint8_t(std::atoi(t.c_str() + 2))};
            const DepKey field = FK(uint32_t(std::atoi(t.c_str() + colon + 1)));
            uint8_t ref[kFieldRefRoom] = {};
            ComposeFieldRef(relation, field.data(), 1, ref);
            code.push_back(kOpField);
            // As with plain fields, ref[0] only tells how much to copy and is not emitted itself.
            code.insert(code.end(), ref + 1, ref + 1 + ref[0]);
        } else if (t[0] == '#') {
            const double v = std::atof(t.c_str() + 1);
            uint64_t bits = 0;
            std::memcpy(&bits, &v, 8);
            code.push_back(kOpNumber);
            // The double's bit pattern goes out high byte first on any host: "#2" gives kOpNumber,
            // then 0x40 and seven zero bytes.
            for (int i = 7; i >= 0; --i) code.push_back(uint8_t(bits >> (8 * i)));
        } else {
            int op = 0;
            // Table entries without a name are skipped before the comparison, since a string must
            // not be compared with a null pointer.
            while (op <= kOpLastOpcode &&
                   !(OpcodeInfoOf(uint8_t(op)).name && t == OpcodeInfoOf(uint8_t(op)).name))
                ++op;
            // An unknown name leaves op one past the last opcode. The failure names the token but
            // does not stop the function, which has to return a value.
            EXPECT_LE(op, int(kOpLastOpcode)) << t;
            code.push_back(uint8_t(op));
        }
    }
    return code;
}

// Tests write definitions, formula code, lookups and relationships straight into the records, run
// the dependency build themselves, and compare the resulting lists as text. None of the helpers
// triggers a build.
class DependencyTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("DEPS.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        WorkSlot level;
        // Nothing is read through this slot; the level is opened only for the call's effect on the
        // new file.
        SlotOpenLevel(d_->databaseFile, KeyPath{3, 5}.data(), level.slot);
    }
    void TearDown() override {
        // Only doc_ is released here, so a test that points d_ at another document must close that
        // one itself.
        DisposeRelationshipInfo(&doc_);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }

    void Define(uint32_t n, uint8_t fieldClass, uint8_t type, uint16_t options1,
                uint16_t repetitions, uint16_t options2 = 0) {
        FieldDefSummary s{};
        s.fieldClass = fieldClass;
        s.type = type;
        s.access = 1;
        s.options1 = options1;
        s.options2 = options2;
        s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, FK(n).data(), &s);
    }
    void Data(uint32_t n, uint8_t type = kFieldNumber, uint16_t options1 = 0,
              uint16_t repetitions = 1, uint16_t options2 = 0) {
        Define(n, kFieldData, type, options1, repetitions, options2);
    }
    void Calc(uint32_t n, std::initializer_list<std::string> tokens, uint16_t options1 = 0,
              uint16_t repetitions = 1, uint8_t fieldClass = kFieldStoredCalc) {
        Define(n, fieldClass, kFieldNumber, options1, repetitions);
        Code(n, Asm(tokens));
    }
    void Code(uint32_t n, const std::vector<uint8_t>& code) {
        Handle h = NewHandle(int32_t(code.size()));
        // An empty vector may have a null data pointer, so the copy is skipped and an empty record
        // is still written.
        if (!code.empty()) std::memcpy(*h, code.data(), code.size());
        PutFieldBigRecord(d_, FK(n).data(), kFieldCodeKind, h);
        // The handle stays owned by this helper, which frees it as soon as the record is put.
        DisposeHandle(h);
    }
    void Relationship(uint8_t r, std::array<uint8_t, 3> here, std::array<uint8_t, 3> there) {
        Relationship(r, ToKey(here.data()), ToKey(there.data()));
    }
    void Relationship(uint8_t r, const DepKey& here, const DepKey& there) {
        RelationshipRecord record;
        const uint8_t self[] = {0};
        FillRelationRecord(&record, here.data(), self, there.data(), nullptr, 0, true);
        const uint8_t key[] = {2, 1, r};
        SetRelationshipEntry(d_, key, record);
    }
    void Lookup(uint32_t n, uint8_t r, std::array<uint8_t, 3> from) {
        Lookup(n, r, ToKey(from.data()));
    }
    void Lookup(uint32_t n, uint8_t r, const DepKey& from) {
        LookupRecord record;
        // Copying the length byte and then from[0] bytes lets keys longer than F's three bytes
        // through.
        std::copy_n(from.begin(), 1u + from[0], record.copiedFrom.begin());
        record.relationship = {2, 1, r};
        PutFieldRecord(d_, FK(n).data(), kFieldLookupKind, StoredBytes(record).data());
    }

    // "n:mode" per entry, a relationship as "Rn:4".
    std::string List(const std::array<uint8_t, 3>& key) { return List(key.data()); }
    std::string List(const uint8_t* key) {
        std::string out;
        for (const DependencyEntry& e : ReadDependencyList(d_, key)) {
            if (!out.empty()) out += ' ';
            if (e.mode == kEntryRelationship) out += 'R';
            // Only the second byte after the length is printed, so the text is unambiguous just
            // for two-byte keys such as {2, 1, n}.
            out += std::to_string(e.key[2]) + ":" + std::to_string(e.mode);
        }
        return out;
    }
    std::string CommitChecks() {
        std::string out;
        WorkSlot level;
        // A level that does not exist reads the same as an empty one: the result is an empty
        // string.
        if (!SlotFindLevel(d_->databaseFile, KeyPath{22}.data(), level.slot)) return out;
        // The walk starts from a zero-length key, and each call replaces it with the next key
        // found.
        uint8_t key[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(level.slot, key))
            out += (out.empty() ? "" : " ") + std::to_string(key[2]);
        return out;
    }
    bool HasFoundSetDependents() {
        WorkSlot set;
        // The level's existence alone is the answer; its entries are not looked at.
        return SlotFindLevel(
            d_->databaseFile,
            JoinKeys(dependency_keys::kLevel.data(), dependency_keys::kFoundSetDependents.data())
                .data(),
            set.slot);
    }

    DocumentRecord doc_;
    // The document the helpers work on: doc_ unless a test opened another.
    DocumentRecord* d_ = &doc_;
};

}  // namespace deptest
