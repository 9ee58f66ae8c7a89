// Field references through a relationship of an open file to itself, named
// "Rel": resolution, display names and typed paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../files/tests/loopback_support.h"
#include "app/records/field_names.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"

namespace {

using RelatedFieldTest = loopbacktest::LoopbackTest;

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

    const uint8_t relation[] = {2, 1, 7};
    const uint8_t none[] = {0};
    RelationshipRecord record;
    FillRelationRecord(&record, field, none, field, nullptr, 0, true);
    SetRelationshipEntry(doc, relation, record);
    const uint8_t namePath[] = {6, 1, 251, 1, 31, 1, 7};
    const uint8_t relationName[] = {3, 'R', 'e', 'l'};
    SlotPut(doc->workingFile, namePath, relationName);

    uint8_t ref[256], out[256];
    ComposeFieldRef(relation, field, 3, ref);
    EXPECT_TRUE(ObjectDisplayName(doc, ref, out));
    EXPECT_EQ(std::string(out + 1, out + 1 + out[0]), "Rel::Price-3");
    FieldRefRecord resolved;
    EXPECT_TRUE(ResolveFieldRefByParts(doc, relation, field, &resolved));
    EXPECT_EQ(resolved.resolved, doc);
    EXPECT_EQ(resolved.summary.type, kFieldNumber);
    const uint8_t unknown[] = {2, 1, 8};
    EXPECT_FALSE(ResolveFieldRefByParts(doc, unknown, field, &resolved));
    EXPECT_EQ(resolved.summary.fieldClass, 0);
}

}  // namespace
