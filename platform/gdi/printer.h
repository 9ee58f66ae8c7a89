// Printer device contexts (internal to the platform layer): the device a
// printer DC stands for and the job it is printing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_objects.h"
#include "plat/ui.h"

namespace plat::gdi {

struct PrinterDevice {
    PrinterSettings settings;  // landscape already applied
    int copies = 1;
    // The job: open between StartDoc and EndDoc or AbortDoc.
    bool inDoc = false, inPage = false;
    PrintJob job;
    ABORTPROC abortProc = nullptr;
    // The page being drawn (a 1 x 1 stand-in outside pages).
    std::unique_ptr<Bitmap> page;
};

// The dots per inch fixed mapping modes map to: the printer's, or the
// screen's.
int DotsPerInch(const Dc& dc);
// GetDeviceCaps for a printer DC.
int PrinterCaps(const PrinterDevice& p, int index);
void ResetPrinters();

}  // namespace plat::gdi
