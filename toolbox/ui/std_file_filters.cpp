// The standard-file dialogs' filters: FILTER_LIST resources read within
// their bytes, the default extension of a file type, when a typed name gets
// it, and the descriptions ML_SFGetFilterText gives.
#include <algorithm>
#include <cstring>

#include "toolbox/intl_text.h"
#include "ui/std_file_internal.h"
#include "win/resources.h"

namespace qxtools::stdfile {
namespace {

// Loads a filter list from a resource or a caller's string and derives descriptions and default
// extensions from it. FilterText copies the list into a buffer, FilterPairs splits that into
// descriptions and patterns, and DefaultExtension takes one pair's extension, which WithExtension
// can add to a typed name. ML_SFGetFilterText uses the first two steps and shortens the
// description. No state is kept between calls.
constexpr char kFilterType[] = "FILTER_LIST";

// The length of a filter text: its pairs and the empty string that ends
// them, at most size bytes.
size_t FilterLength(const char* text, size_t size) {
    // Each step skips one string and its zero: "A", "*.a" and the closing empty string give 2, 6
    // and a length of 7. An unterminated last string can push the position past size, so the
    // result is limited.
    size_t at = 0;
    while (at < size && text[at] != '\0') at += strnlen(text + at, size - at) + 1;
    return std::min(at + 1, size);
}

}  // namespace

std::vector<char> FilterText(HINSTANCE instance, LPCSTR filterList) {
    std::vector<char> out;
    if (IS_INTRESOURCE(filterList)) {
        HRSRC found = FindResourceA(instance, filterList, kFilterType);
        const void* data = found ? LockResource(LoadResource(instance, found)) : nullptr;
        // A missing resource gives a vector with no bytes at all, not even the closing zeros;
        // FilterPairs makes no pairs of it.
        if (!data) return out;
        const auto* text = static_cast<const char*>(data);
        out.assign(text, text + FilterLength(text, SizeofResource(instance, found)));
    } else if (filterList) {
        // The caller's string ends with an empty string.
        size_t at = 0;
        while (filterList[at] != '\0') at += std::strlen(filterList + at) + 1;
        out.assign(filterList, filterList + at + 1);
    }
    // A resource cut short gets the zeros that end its last pair and the list.
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

std::vector<FilterPair> FilterPairs(const char* text, size_t size) {
    std::vector<FilterPair> pairs;
    size_t at = 0;
    while (at < size && text[at] != '\0') {
        FilterPair p;
        p.description.assign(text + at, strnlen(text + at, size - at));
        at += p.description.size() + 1;
        // A description that runs to the end of the bytes has no patterns to go with it and is
        // dropped.
        if (at >= size) break;
        p.patterns.assign(text + at, strnlen(text + at, size - at));
        at += p.patterns.size() + 1;
        pairs.push_back(std::move(p));
    }
    return pairs;
}

std::string DefaultExtension(const std::vector<FilterPair>& pairs, size_t n, bool olderLook,
                             std::string_view current) {
    // The text after the first dot, up to a semicolon: "*.txt;*.doc" gives "txt", while "*.*"
    // gives nothing because wildcards cannot be an extension.
    auto own = [&](size_t i) -> std::string {
        if (i >= pairs.size()) return {};
        const std::string& patterns = pairs[i].patterns;
        const size_t dot = patterns.find('.');
        if (dot == std::string::npos) return {};
        std::string extension = patterns.substr(dot + 1);
        extension = extension.substr(0, extension.find(';'));
        if (extension.find_first_of("?*") != std::string::npos) return {};
        return extension.substr(0, kDefExtRoom - 1);
    };
    std::string extension = own(n);
    // With exactly two types in the older look, one without a fixed extension keeps the current
    // one. Going from "*.txt" to "*.*" therefore keeps "txt"; with no current extension the other
    // pair supplies it.
    if (extension.empty() && olderLook && pairs.size() == 2 && n < 2)
        return current.empty() ? own(1 - n) : std::string(current);
    return extension;
}

std::string WithExtension(const std::string& typed, std::string_view extension) {
    if (extension.empty() || typed.empty()) return typed;
    if (typed.find_first_of("*?") != std::string::npos) return typed;
    if (typed.back() == '\\' || typed.back() == ':') return typed;
    const DWORD attributes = GetFileAttributesA(typed.c_str());
    // The failure value has all bits set, so it must be ruled out before the directory bit is
    // tested.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return typed;
    const size_t slash = typed.find_last_of("\\/");
    // Only the last path component counts: "C:\a.b\file" gets the extension, "C:\a\file.x" does
    // not, and neither does "file." with its bare dot.
    if (typed.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
        return typed;
    return typed + "." + std::string(extension);
}

}  // namespace qxtools::stdfile

QXTOOLS_API void ML_SFGetFilterText(HINSTANCE instance, LPCSTR filterList, int32_t index,
                                    StringPtr text) {
    using namespace qxtools::stdfile;
    if (!text) return;
    text[0] = 0;
    const std::vector<char> filter = FilterText(instance, filterList);
    const auto pairs = FilterPairs(filter.data(), filter.size());
    // The index counts from 1; zero or less means the first pair, and one past the last leaves the
    // text empty.
    const size_t n = index <= 0 ? 0 : size_t(index - 1);
    if (n >= pairs.size()) return;
    std::string description = pairs[n].description;
    // The bracketed patterns are cut off with one space before them, so "Text files (*.txt)"
    // becomes "Text files".
    const size_t open = description.find('(');
    if (open != std::string::npos)
        description.resize(open > 0 && description[open - 1] == ' ' ? open - 1 : open);
    const size_t length = std::min<size_t>(description.size(), 255);
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, description.data(), length);
    MapText(text + 1, int32_t(length), kMapWinToMac, 0);
}
