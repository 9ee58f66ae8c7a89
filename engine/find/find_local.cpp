// LocalFind: a criterion evaluated term by term over a field's index, each
// term narrowing the records found by the ones before it.
#include <new>

#include "find/find_internal.h"
#include "records/record_calls.h"

namespace engine {

namespace {

// What the term call-back of one LocalFind keeps.
struct FindContext {
    FindScope scope;
    uint16_t result;
    uint8_t low[1 + kBoundMax];  // the stored lower bound of a range; empty: the lowest
    bool firstTerm;
    bool text;
};

uint8_t WINAPI Term(const uint8_t* criterion, int16_t first, int16_t last, uint8_t term,
                    void* cookie) {
    auto* fc = static_cast<FindContext*>(cookie);
    const size_t n = last >= first ? static_cast<size_t>(last - first + 1) : 0;
    const uint8_t* span = criterion + first;
    KeySet keys;
    try {
        const Hits r = fc->text ? TextTerm(fc->scope, span, n, term, fc->low, keys)
                                : ValueTerm(fc->scope, span, n, term, fc->low, keys);
        Normalize(keys);
        if (r.later) return kFindNoResultYet;  // a stored bound or an ignored term
        if (fc->firstTerm) {
            // The first term that answers fills the result level.
            fc->firstTerm = false;
            if (r.Found()) PutKeys(fc->result, keys);
            return r.Code();
        }
        return r.Found() ? KeepOnly(fc->result, keys).Code() : r.Code();
    } catch (const std::bad_alloc&) {
        return kFindNoMemory;
    }
}

}  // namespace

Result CheckIndexedField(const FindScope& s) {
    if (!PrepareContext(s.file, s.field, s.ctx)) return kFindNotSearchable;
    const FieldDefSummary& f = s.ctx->summary;
    if (IsIndexable(f)) return {};
    const FileRecord* file = LocalGetFilePtr(s.file);
    const bool searchable = (f.fieldClass == kFieldData || f.fieldClass == kFieldStoredCalc) &&
                            f.type != kFieldContainer && file && !(file->flags & kFileReadOnly) &&
                            !(f.indexFlags & kFieldNoIndexOnDemand);
    return searchable ? Result(kFindNotIndexed) : Result(kFindNotSearchable);
}

}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalFind(uint16_t file, const uint8_t* criterion, const uint8_t* field,
                                   uint16_t result, IndexScanContext* ctx) {
    using namespace engine;
    WritePendingWritesOf(file);  // the index as the calls before left it
    FindContext fc{};
    fc.scope.file = file;
    fc.scope.ctx = ctx;
    FieldIdOf(field, fc.scope.field);
    if (const Result check = CheckIndexedField(fc.scope); !check.ok()) return FindCode(check);
    fc.result = result;
    fc.firstTerm = true;
    fc.text = ctx->summary.type == kFieldText;
    return LocalParseFindRequest(criterion, fc.text, &fc, &Term);
}
