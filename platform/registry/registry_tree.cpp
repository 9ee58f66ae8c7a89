// The registry file, C:\WINDOWS\REGISTRY.TXT: UTF-8 text, one line per key
// header or value, written whole on every change.
//
//   ; comment                        lines starting with ';' and blank lines
//                                    are ignored
//   [HKEY_CURRENT_USER\Software\Orlesk Corp.]
//                                    a key: its top-level key, then each key
//                                    name on the way, '\'-separated; the
//                                    values below belong to it
//   "Name"="text"                    REG_SZ: the text and one terminating zero
//   @="text"                         the key's default value (empty name)
//   "Name"=dword:0000002a            REG_DWORD: four bytes, least significant
//                                    first, shown as one number
//   "Name"=hex:01,ff                 REG_BINARY
//   "Name"=hex(7):61,00,00           any other type (its number in hex), and a
//                                    REG_SZ or REG_DWORD whose bytes do not fit
//                                    the forms above
//
// Names and texts are cp1252 in memory and UTF-8 in the file. Inside quotes
// '\\' and '"' are escaped with a backslash, and control characters are
// written \r, \n, \t or \xHH. Every key is written, each after one blank line,
// the top-level keys only when they hold values; keys in name order, values
// in the order they were first set.
#include "registry/registry_tree.h"

#include <algorithm>
#include <cstdio>

#include "text/case_fold.h"
#include "text/cp1252.h"
#include "win/registry.h"

namespace plat::reg {
namespace {

constexpr const char* kHeader =
    "; Registry of the Quindoral platform layer: UTF-8 text, rewritten whole on\n"
    "; every change. Edit it only while no program is running.\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Characters written inside quotes as a backslash and a letter.
struct Escape {
    char raw, code;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\r', 'r'}, {'\n', 'n'}, {'\t', 't'}};

char EscapeCode(char raw) {
    for (const Escape& e : kEscapes)
        if (e.raw == raw) return e.code;
    return 0;
}

char EscapedChar(char code) {
    for (const Escape& e : kEscapes)
        if (e.code == code) return e.raw;
    return 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- writing ----

void AppendQuoted(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (char code = EscapeCode(c)) {
            out += '\\';
            out += code;
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendHexBytes(std::string& out, std::string_view data) {
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(data[i]));
        if (i) out += ',';
        out += buf;
    }
}

bool IsPlainText(const Value& v) {
    return v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0' &&
           v.data.find('\0') == v.data.size() - 1;
}

// One value line, in cp1252 (converted to UTF-8 with the rest).
void AppendValue(std::string& out, const Value& v) {
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name);
    out += '=';
    if (IsPlainText(v)) {
        AppendQuoted(out, std::string_view(v.data).substr(0, v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t n = 0;
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        char buf[24];
        if (v.type == REG_BINARY)
            std::snprintf(buf, sizeof buf, "hex:");
        else
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        AppendHexBytes(out, v.data);
    }
    out += '\n';
}

void AppendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
    if (!isRoot || !key.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const Value& v : key.values) AppendValue(out, v);
    }
    for (const auto& sub : key.keys) AppendKey(out, *sub, path + "\\" + sub->name, false);
}

// ---- reading (each line already converted to cp1252) ----

// A quoted text at the start of s; s is left after the closing quote.
bool ReadQuoted(std::string_view& s, std::string& out) {
    if (s.empty() || s.front() != '"') return false;
    out.clear();
    size_t i = 1;
    while (i < s.size() && s[i] != '"') {
        if (s[i] != '\\') {
            out += s[i++];
            continue;
        }
        if (++i >= s.size()) return false;
        char e = s[i++];
        if (char raw = EscapedChar(e)) {
            out += raw;
        } else if (e == 'x' && i + 2 <= s.size() && HexDigit(s[i]) >= 0 &&
                   HexDigit(s[i + 1]) >= 0) {
            out += static_cast<char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1]));
            i += 2;
        } else {
            return false;
        }
    }
    if (i >= s.size()) return false;
    s.remove_prefix(i + 1);
    return true;
}

bool ReadHexNumber(std::string_view s, uint32_t& n) {
    if (s.empty() || s.size() > 8) return false;
    n = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return false;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

bool ReadHexBytes(std::string_view s, std::string& out) {
    out.clear();
    s = Trim(s);
    while (!s.empty()) {
        s = Trim(s);
        if (s.size() < 2) return false;
        int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        s = Trim(s.substr(2));
        if (s.empty()) break;
        if (s.front() != ',') return false;
        s.remove_prefix(1);
        if (Trim(s).empty()) return false;
    }
    return true;
}

bool ReadData(std::string_view s, Value& v) {
    s = Trim(s);
    if (!s.empty() && s.front() == '"') {
        if (!ReadQuoted(s, v.data) || !Trim(s).empty()) return false;
        v.type = REG_SZ;
        v.data += '\0';
        return true;
    }
    if (s.starts_with("dword:")) {
        uint32_t n;
        if (!ReadHexNumber(s.substr(6), n)) return false;
        v.type = REG_DWORD;
        v.data.clear();
        for (int i = 0; i < 4; ++i) v.data += static_cast<char>((n >> (8 * i)) & 0xFF);
        return true;
    }
    if (s.starts_with("hex:")) {
        v.type = REG_BINARY;
        return ReadHexBytes(s.substr(4), v.data);
    }
    if (s.starts_with("hex(")) {
        size_t close = s.find("):");
        if (close == std::string_view::npos || !ReadHexNumber(s.substr(4, close - 4), v.type))
            return false;
        return ReadHexBytes(s.substr(close + 2), v.data);
    }
    return false;
}

Key* ReadKeyHeader(std::string_view path, Tree& tree) {
    Key* key = nullptr;
    size_t at = 0;
    for (;;) {
        size_t end = path.find('\\', at);
        std::string_view name =
            path.substr(at, end == std::string_view::npos ? path.npos : end - at);
        if (name.empty()) return nullptr;
        if (!key) {
            for (Root r : kRoots)
                if (EqualNoCase(name, RootName(r))) key = &tree.root(r);
            if (!key) return nullptr;
        } else {
            key = &key->Add(name);
        }
        if (end == std::string_view::npos) return key;
        at = end + 1;
    }
}

bool ReadValueLine(std::string_view line, Key& key) {
    Value v{};
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (!ReadQuoted(line, v.name)) {
        return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    if (!ReadData(line.substr(1), v)) return false;
    key.SetValue(v.name, v.type, std::move(v.data));
    return true;
}

}  // namespace

const char* RootName(Root root) {
    return root == Root::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

Key* Key::Find(std::string_view keyName) {
    for (auto& k : keys)
        if (EqualNoCase(k->name, keyName)) return k.get();
    return nullptr;
}

Key& Key::Add(std::string_view keyName) {
    if (Key* k = Find(keyName)) return *k;
    auto at =
        std::lower_bound(keys.begin(), keys.end(), keyName,
                         [](const auto& k, std::string_view n) { return LessNoCase(k->name, n); });
    auto key = std::make_unique<Key>();
    key->name = std::string(keyName);
    return **keys.insert(at, std::move(key));
}

bool Key::Remove(std::string_view keyName) {
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const auto& k) { return EqualNoCase(k->name, keyName); });
    if (it == keys.end()) return false;
    keys.erase(it);
    return true;
}

Value* Key::FindValue(std::string_view valueName) {
    for (Value& v : values)
        if (EqualNoCase(v.name, valueName)) return &v;
    return nullptr;
}

void Key::SetValue(std::string_view valueName, DWORD type, std::string data) {
    if (Value* v = FindValue(valueName)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        values.push_back({std::string(valueName), type, std::move(data)});
    }
}

bool Key::RemoveValue(std::string_view valueName) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value& v) { return EqualNoCase(v.name, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

bool ParseTree(std::string_view text, Tree& out) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
    Key* current = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string line = Utf8ToCp1252(Trim(text.substr(at, end - at)));
        at = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return false;
            current = ReadKeyHeader(std::string_view(line).substr(1, line.size() - 2), out);
            if (!current) return false;
        } else if (!current || !ReadValueLine(line, *current)) {
            return false;
        }
    }
    return true;
}

std::string FormatTree(const Tree& tree) {
    std::string out = kHeader;
    for (Root r : kRoots) AppendKey(out, tree.root(r), RootName(r), true);
    return Cp1252ToUtf8(out);
}

}  // namespace plat::reg
