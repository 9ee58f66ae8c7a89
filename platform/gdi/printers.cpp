// Printers: the list WIN.INI names, printer DCs and information contexts,
// their capabilities and escapes, and print jobs with their pages.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fonts/face_table.h"
#include "gdi/display.h"
#include "gdi/metafile.h"
#include "gdi/pens.h"
#include "gdi/printer.h"
#include "win/errors.h"
#include "win/profile.h"

namespace plat::gdi {

namespace {

struct Printers {
    std::vector<PrinterSettings> list = DefaultPrinters();
    std::vector<PrintJob> finished;
    int jobsWritten = 0;
};

Printers& ThePrinters() {
    static Printers p;
    return p;
}

const PrinterSettings* FindPrinter(const char* name) {
    for (const PrinterSettings& p : ThePrinters().list)
        if (strcasecmp(p.name.c_str(), name) == 0) return &p;
    return nullptr;
}

std::unique_ptr<Bitmap> BlankPage(int width, int height) {
    std::unique_ptr<Bitmap> page = NewDdb(width, height, false);
    if (page) std::fill(page->pixels.begin(), page->pixels.end(), kPixelMask);
    return page;
}

Image ImageOf(const Bitmap& b, int dpi) {
    Image image;
    image.dpi = dpi;
    image.width = b.width;
    image.height = b.height;
    image.pixels = b.pixels;
    return image;
}

// Writes a finished job to $QX_PRINT_DIR when it names a folder.
void WriteJob(const PrintJob& job) {
    const char* folder = std::getenv("QX_PRINT_DIR");
    if (!folder || !*folder) return;
    const std::string base =
        std::string(folder) + "/" + std::to_string(++ThePrinters().jobsWritten);
    for (size_t i = 0; i < job.pages.size(); ++i)
        job.pages[i].WritePng(base + "-" + std::to_string(i + 1) + ".png");
    if (FILE* f = std::fopen((base + ".ps").c_str(), "wb")) {
        std::fwrite(job.postScript.data(), 1, job.postScript.size(), f);
        std::fclose(f);
    }
}

// What fonts are realised for on a printer: its resolution, the TrueType
// faces and its own faces. A device face is drawn with the outlines of the
// TrueType face its name would otherwise come to.
std::shared_ptr<const fonts::Device> FontDeviceOf(const PrinterSettings& settings,
                                                  bool information) {
    auto device = std::make_shared<fonts::Device>();
    device->dpiX = device->dpiY = settings.dpi;
    device->printer = true;
    device->information = information;
    for (const std::string& name : settings.deviceFaces) {
        fonts::Face face = fonts::ChooseFace(*device, name, DEFAULT_PITCH | FF_DONTCARE);
        face.name = name;
        face.kind = fonts::FaceKind::Device;
        face.points.clear();
        face.printerFace.clear();
        device->deviceFaces.push_back(std::move(face));
    }
    return device;
}

HDC NewPrinterDc(LPCSTR driver, LPCSTR device, const void* pdm, bool information) {
    auto lock = Lock();
    const char* name = device ? device : driver;
    const PrinterSettings* found = name ? FindPrinter(name) : nullptr;
    if (!found) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<PrinterDevice>();
    p->settings = *found;
    if (pdm) {
        DEVMODEA mode;
        std::memcpy(&mode, pdm, sizeof mode);
        if ((mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE) {
            PrinterSettings& s = p->settings;
            std::swap(s.pageWidth, s.pageHeight);
            std::swap(s.offsetX, s.offsetY);
            std::swap(s.printableWidth, s.printableHeight);
        }
        if ((mode.dmFields & DM_COPIES) && mode.dmCopies > 0) p->copies = mode.dmCopies;
    }
    p->page = BlankPage(1, 1);
    HDC handle;
    Dc* dc = NewDc(false, handle);
    dc->information = information;
    fonts::SetDeviceOf(handle, FontDeviceOf(p->settings, information));
    dc->printer = std::move(p);
    return handle;
}

// The printer DC a job call works on (not an information context).
PrinterDevice* JobPrinter(HDC hdc) {
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return nullptr;
    if (!dc->printer || dc->information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc->printer.get();
}

int Injected(std::vector<int>& results) {
    if (results.empty()) return 0;
    const int r = results.front();
    results.erase(results.begin());
    return r;
}

bool Supports(const PrinterSettings& s, int escape) {
    return escape == QUERYESCSUPPORT ||
           std::find(s.escapes.begin(), s.escapes.end(), escape) != s.escapes.end();
}

void PutPoint(LPVOID out, int cjOut, POINT p) {
    if (out && cjOut >= static_cast<int>(sizeof p)) std::memcpy(out, &p, sizeof p);
}

int RunEscape(HDC hdc, int escape, int cjIn, const char* in, int cjOut, void* out) {
    if (meta::IsRecorder(hdc)) return meta::RecordEscape(hdc, escape, cjIn, in);
    auto lock = Lock();
    Dc* dc = Get<Dc>(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->printer) return 0;  // the screen has no escapes
    PrinterDevice& p = *dc->printer;
    const PrinterSettings& s = p.settings;
    if (!Supports(s, escape)) return 0;
    switch (escape) {
        case QUERYESCSUPPORT: {
            if (!in || cjIn < 2) return SP_ERROR;
            int asked = 0;
            if (cjIn >= 4) {
                std::memcpy(&asked, in, 4);
            } else {
                WORD w;
                std::memcpy(&w, in, 2);
                asked = w;
            }
            return Supports(s, asked) ? 1 : 0;
        }
        case GETPHYSPAGESIZE:
            PutPoint(out, cjOut, POINT{s.pageWidth, s.pageHeight});
            return 1;
        case GETPRINTINGOFFSET:
            PutPoint(out, cjOut, POINT{s.offsetX, s.offsetY});
            return 1;
        case GETSCALINGFACTOR:
            PutPoint(out, cjOut, POINT{s.scalingShift, s.scalingShift});
            return 1;
        case SETCOPYCOUNT: {
            int copies = 0;
            if (!in || cjIn < 4) return SP_ERROR;
            std::memcpy(&copies, in, 4);
            p.copies = std::max(1, copies);
            if (out && cjOut >= 4) std::memcpy(out, &p.copies, 4);
            return 1;
        }
        case GETTECHNOLOGY: {
            const char* text = s.postScript ? "PostScript" : "Raster";
            if (out && cjOut > 0) {
                const size_t n = std::min(std::strlen(text) + 1, static_cast<size_t>(cjOut));
                std::memcpy(out, text, n);
                static_cast<char*>(out)[n - 1] = 0;
            }
            return 1;
        }
        case PASSTHROUGH:
        case POSTSCRIPT_PASSTHROUGH: {
            // A 16-bit count, then that many bytes; never read past cjIn.
            if (dc->information || !p.inDoc || !in || cjIn < 2) return SP_ERROR;
            WORD count;
            std::memcpy(&count, in, 2);
            if (count > cjIn - 2) return SP_ERROR;
            p.job.postScript.append(in + 2, count);
            return count;
        }
        default:
            return 0;
    }
}

}  // namespace

int DotsPerInch(const Dc& dc) {
    return dc.printer ? dc.printer->settings.dpi : Screen().dpi;
}

int PrinterCaps(const PrinterDevice& p, int index) {
    const PrinterSettings& s = p.settings;
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case HORZSIZE:
            return s.printableWidth * 254 / (s.dpi * 10);  // millimetres
        case VERTSIZE:
            return s.printableHeight * 254 / (s.dpi * 10);
        case HORZRES:
            return s.printableWidth;
        case VERTRES:
            return s.printableHeight;
        case PHYSICALWIDTH:
            return s.pageWidth;
        case PHYSICALHEIGHT:
            return s.pageHeight;
        case PHYSICALOFFSETX:
            return s.offsetX;
        case PHYSICALOFFSETY:
            return s.offsetY;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return s.dpi;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            return 51;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP;
        default:
            return 0;
    }
}

void ResetPrinters() {
    Printers& p = ThePrinters();
    p.list = DefaultPrinters();
    p.finished.clear();
    p.jobsWritten = 0;
}

}  // namespace plat::gdi

namespace plat {

using namespace gdi;

std::vector<PrinterSettings> DefaultPrinters() {
    PrinterSettings ps;
    ps.name = "PostScript Printer";
    ps.port = "LPT1:";
    ps.postScript = true;
    ps.escapes = {GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR,      SETCOPYCOUNT,
                  PASSTHROUGH,     GETTECHNOLOGY,     POSTSCRIPT_PASSTHROUGH};
    PrinterSettings raster;
    raster.name = "Raster Printer";
    raster.port = "LPT2:";
    raster.dpi = 600;
    raster.pageWidth = 5100, raster.pageHeight = 6600;
    raster.offsetX = raster.offsetY = 150;
    raster.printableWidth = 4800, raster.printableHeight = 6300;
    raster.escapes = {GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR, SETCOPYCOUNT,
                      GETTECHNOLOGY};
    return {ps, raster};
}

std::vector<PrinterSettings> GetPrinters() {
    auto lock = Lock();
    return ThePrinters().list;
}

void SetPrinters(const std::vector<PrinterSettings>& printers) {
    std::vector<PrinterSettings> old;
    {
        auto lock = Lock();
        old = ThePrinters().list;
        ThePrinters().list = printers;
    }
    for (const PrinterSettings& p : old) WriteProfileStringA("devices", p.name.c_str(), nullptr);
    for (const PrinterSettings& p : printers)
        WriteProfileStringA("devices", p.name.c_str(), (p.driver + "," + p.port).c_str());
    WriteProfileStringA(
        "windows", "device",
        printers.empty()
            ? nullptr
            : (printers[0].name + "," + printers[0].driver + "," + printers[0].port).c_str());
}

std::vector<PrintJob> TakePrintJobs() {
    auto lock = Lock();
    return std::exchange(ThePrinters().finished, {});
}

}  // namespace plat

using namespace plat::gdi;

extern "C" {

HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR, const void* pdm) {
    const char* name = pwszDriver ? pwszDriver : pwszDevice;
    if (name && strcasecmp(name, "DISPLAY") == 0) return GetDC(nullptr);
    return NewPrinterDc(pwszDriver, pwszDevice, pdm, false);
}

HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR, const void* pdm) {
    const char* name = pszDriver ? pszDriver : pszDevice;
    if (name && strcasecmp(name, "DISPLAY") == 0) {
        HDC dc = GetDC(nullptr);
        auto lock = Lock();
        if (Dc* d = Get<Dc>(dc)) d->information = true;
        return dc;
    }
    return NewPrinterDc(pszDriver, pszDevice, pdm, true);
}

int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
    // The output size is not given: the largest answer is a POINT or the
    // technology text.
    return RunEscape(hdc, iEscape, cjIn, pvIn, 64, pvOut);
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                     LPSTR lpOutData) {
    return RunEscape(hdc, iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi) {
    auto lock = Lock();
    PrinterDevice* p = JobPrinter(hdc);
    if (!p || p->inDoc) return SP_ERROR;
    p->inDoc = true;
    p->job = plat::PrintJob{};
    p->job.printer = p->settings.name;
    p->job.document = lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : "";
    p->job.copies = p->copies;
    return static_cast<int>(ThePrinters().finished.size()) + 1;
}

int WINAPI StartPage(HDC hdc) {
    auto lock = Lock();
    PrinterDevice* p = JobPrinter(hdc);
    if (!p || !p->inDoc || p->inPage) return SP_ERROR;
    if (const int injected = Injected(p->settings.startPageResults); injected < 0) return injected;
    std::unique_ptr<Bitmap> page = BlankPage(p->settings.pageWidth, p->settings.pageHeight);
    if (!page) return SP_OUTOFMEMORY;
    p->page = std::move(page);
    p->inPage = true;
    return 1;
}

int WINAPI EndPage(HDC hdc) {
    ABORTPROC proc = nullptr;
    int injected = 0;
    {
        auto lock = Lock();
        PrinterDevice* p = JobPrinter(hdc);
        if (!p || !p->inPage) return SP_ERROR;
        injected = Injected(p->settings.endPageResults);
        p->job.pages.push_back(ImageOf(*p->page, p->settings.dpi));
        p->page = BlankPage(1, 1);
        p->inPage = false;
        proc = p->abortProc;
    }
    // The abort procedure runs without the drawing lock: it may pump
    // messages and draw.
    if (proc && !proc(hdc, injected)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    return injected < 0 ? injected : 1;
}

int WINAPI EndDoc(HDC hdc) {
    auto lock = Lock();
    PrinterDevice* p = JobPrinter(hdc);
    if (!p || !p->inDoc) return SP_ERROR;
    if (p->inPage) {
        p->job.pages.push_back(ImageOf(*p->page, p->settings.dpi));
        p->page = BlankPage(1, 1);
        p->inPage = false;
    }
    p->inDoc = false;
    WriteJob(p->job);
    ThePrinters().finished.push_back(std::move(p->job));
    p->job = plat::PrintJob{};
    return 1;
}

int WINAPI AbortDoc(HDC hdc) {
    auto lock = Lock();
    PrinterDevice* p = JobPrinter(hdc);
    if (!p || !p->inDoc) return SP_ERROR;
    p->inDoc = p->inPage = false;
    p->page = BlankPage(1, 1);
    p->job = plat::PrintJob{};
    return 1;
}

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
    auto lock = Lock();
    PrinterDevice* p = JobPrinter(hdc);
    if (!p) return SP_ERROR;
    p->abortProc = proc;
    return 1;
}

}  // extern "C"
