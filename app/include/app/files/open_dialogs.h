// Choosing the file to open: the Open File dialog over the toolbox's
// standard file dialog (also the chooser of a file to import and of a
// missing file), its Hosts dialog that browses the files other copies
// share, and the search for a file on its host.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/file_spec.h"
#include "toolbox/types.h"

// The Open File dialog's options.
enum : uint8_t {
    kOpenDialogNewOrExisting = 0x01,  // template 4002: the name need not exist
    kOpenDialogHideHidden = 0x02,     // host files named "..._" or "..._.xyz" hidden
    kOpenDialogPlain = 0x04,          // accepted, no effect
    kOpenDialogHostsFirst = 0x08,     // straight to the Hosts dialog with a module loaded
    kOpenDialogImport = 0x10,         // the import filter list; foreign files imported
    kOpenDialogNoImport = 0x20,       // a foreign file is returned, not imported
    kOpenDialogServers = 0x40,        // a database server may be chosen in the Hosts dialog
};

// What a run of the dialog chose.
enum class OpenChoice : uint8_t { kFile = 0, kNewFile = 1, kHostFile = 2, kServer = 3 };

// The control ids the dialog hook answers: the Hosts button and the
// file-type combo box.
constexpr int kHostsButtonId = 0x40A;
constexpr int kFileTypeComboId = 0x470;

// The file-type entries of import mode by index: 0 "ALL ", 1 "QXPR", 2
// "TABS" ... 8 "MRGE", then the import translators in their order. An
// unknown code gives index 0; an index past the list gives "ALL ".
int32_t TypeToFilterIndex(OSType format);
OSType FilterIndexToType(int32_t index);

// The import translators' blocks in their order: a 4-character format code
// (big-endian), then 7-byte entries, each a length-prefixed extension of at
// most 6 characters. Empty until import translators are loaded.
std::vector<std::vector<uint8_t>>& ImportTranslatorBlocks();
// The first translator with an entry equal to extension (byte for byte,
// length included): its format code.
bool FindTranslatorByExtension(const uint8_t* extension, OSType* format);
// Whether the length-prefixed text a is a prefix of b (case-sensitive).
bool IsPrefixText(const uint8_t* a, const uint8_t* b);

// The Open File dialog: true with the location (and format, isNew) chosen; false
// when cancelled, when a foreign file's import gave nothing, and when a
// server was chosen (its administration runs before the return).
bool ChooseFileToOpen(FileSpec* spec, OSType* format, bool* isNew, uint8_t options);
// The plain form: a database file with option 4 only.
bool ChooseFileToOpen(OSType fileType, FileSpec* chosen);
// The chooser of a file to import (options 0x34): the running script
// step's own file when it names one and the file is there (error 100
// otherwise), else the dialog.
bool ChooseFileToImport(FileSpec* spec, OSType* format, uint8_t options);

// The Hosts dialog (5034, or 5035 with zones): true when a file (or, with
// kOpenDialogServers, a server) was chosen into the location; *choice says which.
bool HostsDialog(FileSpec* spec, uint8_t options, OpenChoice* choice);

// Finds a file that the disk or its name alone cannot reach on a host of
// the network: by the host its sharing header names, by its name on the
// hosts of that address, by its alternate name (tryAlternateName), then on
// every host. False without a networking module; the location unchanged then.
bool LocateFileThroughHost(FileSpec* spec, bool tryAlternateName);

// File > Open (mode 4: straight to the Hosts dialog): true when a document
// resulted.
bool OpenFileCommand(uint8_t openMode);
constexpr uint8_t kOpenAtHostsList = 4;
