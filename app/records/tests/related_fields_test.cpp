// Field references through a relationship named "Rel", of an open file to
// itself and to a second file: resolution, display names and typed paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/records/field_names.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "app/support/shell_strings.h"
#include "loopback_support.h"

namespace {

using RelatedFieldTest = loopbacktest::LoopbackTest;

// A counted key path: two bytes follow, one segment of length 1 holding 7.
const uint8_t kRelation[] = {2, 1, 7};

// The relationship "Rel" of doc, matching the field with the same field of
// the referenced file (empty: doc itself).
void Relate(DocumentRecord* doc, const uint8_t* field, const uint8_t* fileReference) {
    RelationshipRecord record;
    FillRelationRecord(&record, field, fileReference, field, nullptr, 0, true);
    SetRelationshipEntry(doc, kRelation, record);
    // The record set above takes no name, so the name is stored apart, under {251, 31, 7}. The
    // last segment has to be the 7 of kRelation, or the name would belong to another relationship.
    const uint8_t namePath[] = {6, 1, 251, 1, 31, 1, 7};
    const uint8_t relationName[] = {3, 'R', 'e', 'l'};
    SlotPut(doc->workingFile, namePath, relationName);
}

TEST_F(RelatedFieldTest, ResolvedAndNamedThroughTheirRelationship) {
    DocumentRecord* doc = HostFile("R.QZ3");
    ASSERT_NE(doc, nullptr);
    const uint8_t field[] = {2, 1, 4};
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldNumber;
    s.access = 1;
    FD_PutFieldDefinition(SlotEntry(doc->writableFile).handle, field, &s);
    const uint8_t price[] = {5, 'P', 'r', 'i', 'c', 'e'};
    PutFieldRecord(doc, field, kFieldNameKind, price);

    const uint8_t* relation = kRelation;
    // A count of zero is the empty path; as a file reference it relates the document to itself.
    const uint8_t none[] = {0};
    Relate(doc, field, none);

    uint8_t ref[256], out[256];
    // The definition above sets no repetitions, yet the display name still carries the 3 that the
    // reference asks for.
    ComposeFieldRef(relation, field, 3, ref);
    EXPECT_TRUE(ObjectDisplayName(doc, ref, out));
    EXPECT_EQ(std::string(out + 1, out + 1 + out[0]), "Rel::Price-3");
    FieldRefRecord resolved;
    EXPECT_TRUE(ResolveFieldRefByParts(doc, relation, field, &resolved));
    EXPECT_EQ(resolved.resolved, doc);
    EXPECT_EQ(resolved.summary.type, kFieldNumber);
    const uint8_t unknown[] = {2, 1, 8};
    // The record still holds the result of the successful call, so the zero class checks that a
    // failing one does not leave the old summary behind.
    EXPECT_FALSE(ResolveFieldRefByParts(doc, unknown, field, &resolved));
    EXPECT_EQ(resolved.summary.fieldClass, 0);
}

// A field of the related file B ("Price", Number) and a field of the same
// key in A ("Code", Text) that only A has: the relationship's references
// read B's definitions and names, never A's.
TEST_F(RelatedFieldTest, ResolvedInASecondFileThroughTheirRelationship) {
    DocumentRecord* a = HostFile("A.QZ3");
    DocumentRecord* b = HostFile("B.QZ3");
    ASSERT_TRUE(a && b);
    const uint8_t field[] = {2, 1, 4};
    const uint8_t onlyInA[] = {2, 1, 6};
    // A field takes three writes here: its definition, its name, and an index entry leading from
    // the name to the field's key. ParseFieldPath is given names, so the table of paths below
    // leans on the last one.
    auto define = [](DocumentRecord* d, const uint8_t* key, uint8_t type, const char* name) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        s.options1 = 0x0200;  // repeating
        s.repetitions = 2;
        FD_PutFieldDefinition(SlotEntry(d->writableFile).handle, key, &s);
        uint8_t text[256] = {uint8_t(std::strlen(name))};
        std::memcpy(text + 1, name, text[0]);
        PutFieldRecord(d, key, kFieldNameKind, text);
        // The path is {3, 1, name}: five bytes of lengths and fixed segments, then the name.
        // "Price" gives a count of 10: 1, 3, 1, 1, 5 and five letters. The count is taken before
        // CanonicalizeName runs, so the path holds only if the name keeps its length.
        uint8_t index[256] = {uint8_t(text[0] + 5), 1, 3, 1, 1, text[0]};
        CanonicalizeName(text);
        std::memcpy(index + 6, text + 1, text[0]);
        SlotPut(d->databaseFile, index, key);
    };
    define(b, field, kFieldNumber, "Price");
    define(a, field, kFieldText, "Code");
    define(a, onlyInA, kFieldText, "Note");

    uint8_t reference[relations::kKeyRoom];
    ASSERT_TRUE(ChooseRelatedFileReference(a, &b->spec, reference));
    ASSERT_NE(reference[0], 0) << "another file is named by a reference";
    const uint8_t* relation = kRelation;
    // The relationship is stored in A alone, so references through it start from A and end in B.
    Relate(a, field, reference);

    FieldRefRecord resolved;
    EXPECT_TRUE(ResolveFieldRefByParts(a, relation, field, &resolved));
    // The resolved document is where the field lives, the context is where the reference was asked
    // for; only with two files can the two be told apart.
    EXPECT_EQ(resolved.resolved, b);
    EXPECT_EQ(resolved.context, a);
    EXPECT_EQ(resolved.summary.type, kFieldNumber);
    uint8_t ref[256], out[256];
    ComposeFieldRef(relation, field, 2, ref);
    EXPECT_TRUE(ResolveFieldRef(a, ref, &resolved));
    EXPECT_EQ(resolved.repetition, 2);
    EXPECT_TRUE(ObjectDisplayName(a, ref, out));
    EXPECT_EQ(std::string(out + 1, out + 1 + out[0]), "Rel::Price-2");
    // Given the resolved record instead of the reference, the name comes without relationship and
    // repetition: "Price", not "Rel::Price-2".
    EXPECT_TRUE(FieldRefDisplayName(resolved, out));
    EXPECT_EQ(std::string(out + 1, out + 1 + out[0]), "Price");

    // The relationship itself is found, so B is reported as the document even though the field is
    // not there; only the summary stays empty.
    EXPECT_FALSE(ResolveFieldRefByParts(a, relation, onlyInA, &resolved));
    EXPECT_EQ(resolved.resolved, b);
    EXPECT_EQ(resolved.summary.fieldClass, 0);
    const uint8_t none[] = {0};
    // With an empty relationship the same key is looked up in A itself, which has it.
    EXPECT_TRUE(ResolveFieldRefByParts(a, none, onlyInA, &resolved));

    struct Case {
        const char* path;
        bool found;
        DocumentRecord* target;
        std::vector<uint8_t> field;
    };
    // The two failing paths name fields that exist, but in the other file. A failed path still
    // reports the file that was searched, together with an empty key.
    const Case cases[] = {
        {"Rel::Price", true, b, {2, 1, 4}},
        {"Rel::Note", false, b, {0}},
        {"Price", false, a, {0}},
        {"Code", true, a, {2, 1, 4}},
    };
    for (const Case& c : cases) {
        uint8_t path[256] = {uint8_t(std::strlen(c.path))};
        std::memcpy(path + 1, c.path, path[0]);
        // Starts as null for each path, so a target left from the case before cannot satisfy the
        // check.
        DocumentRecord* target = nullptr;
        uint8_t rel[256], key[256];
        EXPECT_EQ(ParseFieldPath(a, path, &target, rel, key), c.found) << c.path;
        EXPECT_EQ(target, c.target) << c.path;
        // The count byte is part of the comparison, which is why an empty key is expected as {0}.
        EXPECT_EQ(std::vector<uint8_t>(key, key + 1 + key[0]), c.field) << c.path;
    }
}

}  // namespace
