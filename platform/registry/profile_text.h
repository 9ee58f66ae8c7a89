// An ini file's text in memory (internal to the platform layer).
//
// Lines are kept as read, so comments, blank lines and spelling survive a
// rewrite; only the lines a change touches are written anew. A section starts
// at a line "[name]"; an entry is a line "key=value" inside a section. Names
// and values are taken without the blanks around them, and a value enclosed
// in a pair of matching quotes (" or ') without them. Lines starting with ';',
// lines without '=' and lines before the first section are kept but are not
// entries. Names match without regard to case; where a section or key occurs
// twice, the first one counts (deleting a section deletes every copy).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ProfileText {
  public:
    ProfileText() = default;
    explicit ProfileText(std::string_view bytes);  // lines end in CRLF or LF

    std::vector<std::string> SectionNames() const;  // each name once
    // Key names of the section, or nothing when it is missing.
    std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Changes; each returns whether the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    std::string Bytes() const;  // every line ended by CRLF

  private:
    // Line index of the first header of the section, or npos.
    size_t FindSection(std::string_view section) const;
    // End of the section starting at header line i (the next header or the end).
    size_t SectionEnd(size_t header) const;

    std::vector<std::string> lines_;
};

}  // namespace plat
