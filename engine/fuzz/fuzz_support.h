// Shared by the engine's fuzz targets: a machine of its own (a temporary C:
// root with the engine started); what every target provides is in
// bench/fuzz_target.h.
#pragma once

#include <string>

#include "toolbox/file_spec.h"
#include "fuzz_target.h"

// A FileSpec of a file in the root folder of the fuzz machine's C: drive.
FileSpec FuzzSpec(const char* name);
// The Linux path of that file.
std::string FuzzHostPath(const char* name);
