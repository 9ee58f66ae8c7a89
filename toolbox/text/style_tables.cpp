// The two kinds of style entries and their scraps.
#include "text/style_tables.h"

#include <vector>

#include "text/handle_array.h"

namespace text {

// Gives text styles and paragraph styles the same set of static operations, so one table template
// and the run arrays can work with either. Set starts an entry with one reference, and for text
// also measures it, so that WriteScrap can later store the metrics without measuring again.
// Reading either scrap form applies the ScrapStarts rule and yields start and style pairs, or
// marks the result unusable.
void TextRuns::Set(Entry& entry, const RunStyle& style) {
    entry.references = 1;
    entry.style = style;
    MeasureRunStyle(style, entry.ascent, entry.descentLeading);
}

RunStyle TextRuns::Changed(const RunStyle& s, const RunStyle& values, int16_t mode) {
    return ChangedStyle(s, values, mode);
}

ScrapRunsOf<RunStyle> TextRuns::ReadScrap(Handle scrap, int32_t textLength) {
    const ScrapRuns read = ReadStyleScrap(scrap, textLength);
    ScrapRunsOf<RunStyle> out;
    out.damaged = read.damaged;
    out.usable = read.usable;
    // The height and ascent stored in the scrap are dropped; Set measures a style again when it
    // enters a table.
    for (const StyleElement& e : read.runs) out.runs.emplace_back(e.start, e.style);
    return out;
}

bool TextRuns::WriteScrap(ScrapHolder& holder, const Entry& entry, int32_t j, int32_t start) {
    // The count must already cover j, so the holder has to be resized first; a damaged scrap, with
    // count -1, is refused here too.
    if (StyleScrapCount(holder.Block()) <= j) return false;
    WriteStyleElement(holder.Block(), j, start, entry.style, entry.ascent, entry.descentLeading);
    return true;
}

void ParaRuns::Set(Entry& entry, const ParaStyle& style) {
    entry.references = 1;
    entry.style = style;
}

ParaStyle ParaRuns::Changed(const ParaStyle& s, const ParaStyle& values, int16_t mode) {
    return ChangedParaStyle(s, values, mode);
}

ScrapRunsOf<ParaStyle> ParaRuns::ReadScrap(Handle scrap, int32_t textLength) {
    ScrapRunsOf<ParaStyle> out;
    std::vector<int32_t> offsets;
    if (!ParaScrapOffsets(scrap, offsets)) {
        out.damaged = true;
        out.usable = false;
        return out;
    }
    ScrapStarts starts(textLength);
    for (size_t i = 0; i < offsets.size(); ++i) {
        int32_t start = ParaElementStart(scrap, offsets[i]);
        bool keep = false;
        // Take works on a local copy of the start, so mending never alters the scrap itself.
        if (!starts.Take(int32_t(i), start, keep)) {
            out.runs.clear();
            out.damaged = true;
            out.usable = false;
            return out;
        }
        if (keep) out.runs.emplace_back(start, ReadParaElement(scrap, offsets[i]));
    }
    out.damaged = starts.Mended();
    return out;
}

bool ParaRuns::WriteScrap(ScrapHolder& holder, const Entry& entry, int32_t j, int32_t start) {
    // Apart from this test j is not used as a position, so elements must be written in rising
    // order from 0; writing element 0 again discards those before it.
    if (j == 0 && !SetHandleBytes(holder.Block(), 0)) return false;
    return AppendParaElement(holder.Block(), start, entry.style);
}

}  // namespace text
