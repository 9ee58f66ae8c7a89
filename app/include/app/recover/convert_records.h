// The record conversion of a file made from one of the previous
// generation (app/files/convert_files.h has the open's side): the steps
// that rewrite the file's status, settings, orders, field definitions and
// formulas into the current form, installed for the files layer as its
// ConversionServices.
//
// Old records are read with every offset and count checked against the
// record's length: a record that cannot be converted fails the whole
// conversion (816) rather than being dropped.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolbox/file_spec.h"

// Installs the conversion steps for the open (start-up, beside the other
// layers' services).
void InstallConversionLayer();

#if defined(QX_TEST_CONTROLS)
// Test builds: the next growth of a layout's object array is refused as if
// memory were short.
void RefuseLayoutGrowthForTest();
#endif

// Date orders of the format record and of the system.
enum : uint8_t { kDateOrderMDY = 0, kDateOrderDMY = 1, kDateOrderYMD = 2 };

// The old formula rewritten for the current language: STDEV becomes
// STDEVP, SUMMARY GETSUMMARY, POSITION gets the fourth argument
// "<separator> 1", NPV's last argument moves to the front, DATE's three
// arguments are put in month, day, year order from dateOrder. A name
// counts at the text's start or after a character below 'A', with "(" as
// the next non-blank; quoted text is skipped. summaryRenamed tells whether
// a SUMMARY was renamed.
std::string RewriteOldFormula(std::string_view text, char listSeparator, uint8_t dateOrder,
                              bool* summaryRenamed);

// An old file reference (134 bytes): the name at 6 (length-prefixed)
// through ConvertFileExtension; when the 32-bit value at 2 is 1 the folder
// (length-prefixed, Macintosh set) at the first even offset after the
// name, mapped to the Windows set. Kind 1, empty reference name. False for
// a record shorter than its fields.
bool ConvertOldFileReference(std::span<const uint8_t> record, FileSpec* spec);

// Old import (0 to 10) and export (0 to 8) format numbers as the current
// four-character format codes; a number past the table gives the first
// entry's code ("ALL " and "TABS").
uint32_t OldImportFormatCode(uint8_t code);
uint32_t OldExportFormatCode(uint8_t code);
