// Templates for new files: the TEMPLATE folder beside the program, whose
// subfolders are categories holding template files and template folders;
// the New Database dialog (8300) that offers them; the copy of a template
// to a place the user chooses, opened at once.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/file_spec.h"

// False only when there is no category (nothing shown); the caller then
// goes on as if the templates were hidden. showOpenExisting offers "Open an
// existing file..." too.
bool NewDatabaseDialog(bool showOpenExisting);
// Copies the template (a file or a folder of files) of the category
// (1-based, in the categories' order) to a place the user chooses and
// opens the file copied.
void CreateFromTemplate(int16_t category, const uint8_t* templateName);
// A copy of the source at destination, opened; a failure reports the
// mapped error and leaves no partial file.
void CopyTemplateFile(const FileSpec* source, const FileSpec* destination);

// The template folder as a folder location (kind 1, no name).
void GetTemplateFolderSpec(FileSpec* spec);
// The entries of the template folder (category -1), of a category, or of a
// folder (subName) inside one, in the file system's order: the name
// (length-prefixed, Macintosh set, 256 bytes) and whether it is a folder.
// The end gives an empty name and false.
bool FirstTemplateEntry(int16_t category, const uint8_t* subName, uint8_t* name, bool* isFolder);
bool NextTemplateEntry(uint8_t* name, bool* isFolder);
// Tests: the template folder (ANSI, ending in "\\") used in place of the
// program folder's; none: the program folder's again.
void SetTemplateFolderForTest(const char* folder);
// 0 nothing there, 1 a file, 2 a folder (an ANSI path).
int16_t GetFileKind(const char* path);

// The categories as the New Database dialog lists them (ANSI names).
std::vector<std::string> TemplateCategories();
// The rows a category's entries make: entries beginning with "." left
// out, ".QZ3" names shown without it, sorted by the international order
// (equal names in arrival order).
void AddTemplateRow(std::vector<std::vector<uint8_t>>* rows, const uint8_t* name);
// Whether the name ends in the database extension (".QZ3" in any case).
bool HasDatabaseExtension(const uint8_t* name);
