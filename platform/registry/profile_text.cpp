// Reading and changing ini file text line by line.
#include "registry/profile_text.h"

#include "text/case_fold.h"

namespace plat {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section name of a header line, or nothing.
std::optional<std::string_view> HeaderName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

struct Entry {
    std::string_view key, value;
};

// The key and value of an entry line, or nothing.
std::optional<Entry> EntryOf(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

ProfileText::ProfileText(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        at = end + 1;
    }
}

size_t ProfileText::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (auto name = HeaderName(lines_[i]); name && EqualNoCase(*name, section)) return i;
    return std::string::npos;
}

size_t ProfileText::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !HeaderName(lines_[i])) ++i;
    return i;
}

std::vector<std::string> ProfileText::SectionNames() const {
    std::vector<std::string> out;
    for (const std::string& line : lines_) {
        auto name = HeaderName(line);
        if (!name) continue;
        bool seen = false;
        for (const std::string& s : out) seen = seen || EqualNoCase(s, *name);
        if (!seen) out.emplace_back(*name);
    }
    return out;
}

std::optional<std::vector<std::string>> ProfileText::KeyNames(std::string_view section) const {
    size_t h = FindSection(section);
    if (h == std::string::npos) return std::nullopt;
    std::vector<std::string> out;
    for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (auto e = EntryOf(lines_[i]); e && !e->key.empty()) out.emplace_back(e->key);
    return out;
}

std::optional<std::string> ProfileText::Value(std::string_view section,
                                              std::string_view key) const {
    size_t h = FindSection(section);
    if (h == std::string::npos) return std::nullopt;
    for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (auto e = EntryOf(lines_[i]); e && EqualNoCase(e->key, key))
            return std::string(Unquote(e->value));
    return std::nullopt;
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    size_t h = FindSection(section);
    if (h == std::string::npos) {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::move(line));
        return true;
    }
    size_t end = SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
        auto e = EntryOf(lines_[i]);
        if (!e || !EqualNoCase(e->key, key)) continue;
        line = std::string(e->key) + "=" + std::string(value);  // the stored spelling stays
        if (lines_[i] == line) return false;
        lines_[i] = std::move(line);
        return true;
    }
    // A new key goes after the section's last non-blank line.
    size_t at = end;
    while (at > h + 1 && Trim(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return true;
}

bool ProfileText::RemoveKey(std::string_view section, std::string_view key) {
    size_t h = FindSection(section);
    if (h == std::string::npos) return false;
    bool removed = false;
    for (size_t i = h + 1; i < SectionEnd(h);) {
        if (auto e = EntryOf(lines_[i]); e && EqualNoCase(e->key, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool ProfileText::RemoveSection(std::string_view section) {
    bool removed = false;
    for (size_t h; (h = FindSection(section)) != std::string::npos;) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
        removed = true;
    }
    return removed;
}

std::string ProfileText::Bytes() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

}  // namespace plat
