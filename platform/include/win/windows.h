// Everything of the Windows stand-in in one include. A new win/ header joins
// this list when it is added.
#pragma once

#include "win/types.h"
#include "win/errors.h"

#include "win/atoms.h"
#include "win/debug.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/nls.h"
#include "win/process.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/resources_formats.h"
#include "win/systime.h"
#include "win/version.h"
