// A document with an empty field catalogue, and fields made the way the
// Define Fields dialog makes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/records/calc_services.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/named_errors.h"
#include "app/slots/slots.h"
#include "app_fixture.h"
#include "field_file_support.h"

namespace fieldtest {

inline std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}

inline void PStr(const std::string& s, uint8_t* out) {
    out[0] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), out + 1);
}

// The levels a new file starts with: the catalogue with its name index and
// fields level, and the file's import order; the lists come from repair.
inline void CreateEmptyCatalogue(DocumentRecord* doc) {
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    for (const KeyPath& path : {KeyPath{3}, KeyPath{3, 1}, KeyPath{3, 5}, KeyPath{11}}) {
        SlotOpenLevel(doc->workingFile, path.data(), work);
    }
    SlotFreeId(work);
    RepairFieldCatalog(doc);
}

// A one-slot document of the given file name with an empty catalogue, and
// the calculation services replaced by Calc while the test runs.
template <typename Calc>
class CatalogueDocumentTest : public apptest::AppTest {
  protected:
    explicit CatalogueDocumentTest(const char* fileName) : fileName_(fileName) {}
    void SetUp() override {
        AppTest::SetUp();
        previous_ = InstallCalcServices(&calc_);
        doc_.spec = Spec(fileName_);
        ASSERT_TRUE(CreateOneSlotDocument(&doc_));
        PutFormatRecord(doc_.databaseFile);
        CreateEmptyCatalogue(&doc_);
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        InstallCalcServices(previous_);
        AppTest::TearDown();
    }

    Calc calc_;
    CalcServices* previous_ = nullptr;
    DocumentRecord doc_;

  private:
    const char* fileName_;
};

// A new field as the create button makes it; its id in *id (kFieldIdRoom).
inline void NewField(DocumentRecord* doc, const std::string& name, uint8_t fieldClass, uint8_t type,
                     uint8_t* id, uint8_t indexFlags = 0) {
    uint8_t typed[256];
    PStr(name, typed);
    id[0] = 0;
    FieldEditRecord r;
    LoadFieldEditRecord(doc, id, &r);
    r.name = typed;
    r.definition.fieldClass = fieldClass;
    r.definition.type = type;
    r.definition.indexFlags = indexFlags;
    r.definition.access = 1;
    r.report = ReportNamedError;
    CreateField(&r);
    DisposeFieldEditHandles(&r);
}

}  // namespace fieldtest
