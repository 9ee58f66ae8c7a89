// The Picture window's drawing: a PICT, JPEG or GIF file (named on qxdesk's command
// line) drawn to fill the left half of the window at whatever size it has,
// and a picture recorded through the toolbox played into the right half.
#pragma once

#include <string>

#include "toolbox/grafport.h"
#include "toolbox/scrap.h"

namespace qxdesk {

// The file's PICT data (its 512-byte file header left out when it has one),
// or a JPEG or GIF file's data as PICT; empty when it cannot be read.
std::string ReadPictFile(const std::string& linuxPath);
void DrawPictureViewer(GrafPtr port, const std::string& pict);
// Empties the scrap and puts the recorded picture on it: as a recorded
// picture (offered as a metafile and a bitmap) and as PICT.
OSErr CopyPictureViewer(GrafPtr port, const ScrapRecord* scrap);
// The scrap's PICT data; empty when it has none.
std::string PastedPict(const ScrapRecord* scrap);

}  // namespace qxdesk
