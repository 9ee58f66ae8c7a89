// A form for the drawing benchmarks: the document's layout of the key
// made current with one text field object per (field id, rectangle), each
// in the same point size, and its body as tall as the form.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_records.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"

namespace qxbench {

inline void BuildFieldForm(DocumentRecord* d, const uint8_t* layoutKey,
                           std::span<const std::pair<uint8_t, Rect>> fields, int16_t points,
                           int16_t height) {
    CreateLayoutRecords(d->workingFile, layoutKey, nullptr);
    LoadCurrentLayout(d, layoutKey);
    uint8_t attributes[kObjectAttributeRoom] = {};
    std::memcpy(attributes + kObjectSizeAt, &points, 2);
    const uint8_t none[] = {0};
    for (const auto& [id, bounds] : fields) {
        LayoutObjectEntry e{};
        e.bounds = bounds;
        e.kindWord1 = 1;
        SetFieldObjectKeys(&e, KeyPath{id}.data(), none);
        e.kindBytes[2] = kFieldData, e.kindBytes[3] = kFieldText;
        WriteObjectAttributes(d->currentLayout, &e, attributes);
        AddLayoutObject(d->currentLayout, e);
    }
    const int16_t body = FindPartOfKind(d, kPartBody);
    reinterpret_cast<LayoutPartEntry*>(*d->layoutParts)[body].height = height;
    RecomputePartTops(d);
    SaveCurrentLayout(d, 0);
}

}  // namespace qxbench
