// Typed names in the file dialogs: resolved against the folder shown, checked
// as Windows checks file names, and written back into the caller's buffers.
#include "comdlg/file_names.h"

#include <algorithm>
#include <cstring>

#include "kernel/wildcard.h"
#include "win/files.h"

namespace plat::comdlg {

std::vector<FilterPair> ParseFilter(LPCSTR filter) {
    std::vector<FilterPair> pairs;
    if (!filter) return pairs;
    while (*filter) {
        FilterPair p;
        p.description = filter;
        filter += p.description.size() + 1;
        p.patterns = filter;
        filter += p.patterns.size() + 1;
        pairs.push_back(std::move(p));
        if (pairs.back().patterns.empty()) break;  // a description without patterns ends the list
    }
    return pairs;
}

bool ForbiddenName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 32 || std::strchr("<>\"|", c)) return true;
        if (c == ':' && i != 1) return true;
    }
    return false;
}

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        pattern.erase(0, pattern.find_first_not_of(' '));
        if (!pattern.empty() && MatchesWildcard(pattern, name)) return true;
        start = end + 1;
    }
    return false;
}

namespace {

DWORD Attributes(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

// Whether the caller's buffer holds `needed` bytes; when it does not, its
// first two bytes get the size needed.
DWORD CheckRoom(OPENFILENAMEA& ofn, size_t needed) {
    if (!ofn.lpstrFile) return FNERR_INVALIDFILENAME;
    if (ofn.nMaxFile >= needed) return 0;
    if (ofn.nMaxFile >= 2) {
        ofn.lpstrFile[0] = static_cast<char>(needed & 0xFF);
        ofn.lpstrFile[1] = static_cast<char>(needed >> 8);
    }
    return FNERR_BUFFERTOOSMALL;
}

std::string LastPart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool FileExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return path;
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

Resolution Resolve(const std::string& folder, const std::string& typed, const std::string& defExt) {
    Resolution r;
    std::string name = typed;
    name.erase(0, name.find_first_not_of(' '));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || ForbiddenName(name) || name.size() >= MAX_PATH) return r;
    std::replace(name.begin(), name.end(), '/', '\\');
    const bool absolute = name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    std::string joined = name;
    if (!absolute) joined = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + name;
    if (HasWildcards(LastPart(joined))) {
        const std::string pattern = LastPart(joined);
        std::string in = joined.substr(0, joined.size() - pattern.size());
        if (in.empty()) in = folder;
        char full[MAX_PATH];
        const DWORD n = GetFullPathNameA(in.c_str(), MAX_PATH, full, nullptr);
        if (n == 0 || n >= MAX_PATH || HasWildcards(full)) return r;
        r.kind = Typed::Pattern;
        r.path = full;
        if (r.path.size() > 3 && r.path.back() == '\\') r.path.pop_back();
        r.pattern = pattern;
        return r;
    }
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(joined.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return r;
    std::string path = full;
    if (FolderExists(path)) {
        if (path.size() > 3 && path.back() == '\\') path.pop_back();
        r.kind = Typed::Folder;
        r.path = path;
        return r;
    }
    if (path.back() == '\\') return r;  // a folder that is not there
    if (!defExt.empty() && LastPart(path).find('.') == std::string::npos && !FileExists(path))
        path += "." + defExt;
    if (path.size() >= MAX_PATH) return r;
    r.kind = Typed::File;
    r.path = path;
    return r;
}

DWORD FillResult(OPENFILENAMEA& ofn, const std::string& path) {
    const size_t needed = path.size() + 1;
    if (const DWORD error = CheckRoom(ofn, needed)) return error;
    std::memcpy(ofn.lpstrFile, path.c_str(), needed);
    const size_t slash = path.find_last_of('\\');
    const size_t offset = slash == std::string::npos ? 0 : slash + 1;
    ofn.nFileOffset = static_cast<WORD>(offset);
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < offset)
        ofn.nFileExtension = static_cast<WORD>(path.size());  // at the terminator: no extension
    else if (dot + 1 == path.size())
        ofn.nFileExtension = 0;  // ends in '.'
    else
        ofn.nFileExtension = static_cast<WORD>(dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const size_t n = std::min<size_t>(path.size() - offset, ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, path.c_str() + offset, n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    return 0;
}

std::vector<std::string> QuotedNames(const std::string& typed) {
    std::vector<std::string> names;
    for (size_t open = typed.find('"'); open != std::string::npos; open = typed.find('"', open)) {
        const size_t close = typed.find('"', open + 1);
        if (close == std::string::npos) break;
        if (close > open + 1) names.push_back(typed.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return names;
}

DWORD FillMultiple(OPENFILENAMEA& ofn, const std::string& folder,
                   const std::vector<std::string>& names) {
    std::string out = folder + '\0';
    for (const std::string& n : names) out += n + '\0';
    out += '\0';
    if (const DWORD error = CheckRoom(ofn, out.size())) return error;
    std::memcpy(ofn.lpstrFile, out.data(), out.size());
    ofn.nFileOffset = static_cast<WORD>(folder.size() + 1);
    ofn.nFileExtension = 0;
    return 0;
}

}  // namespace plat::comdlg
