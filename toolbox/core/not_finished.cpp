// Entry points that exist only so that Macintosh code links: they answer a
// fixed value, some after writing "<name> not finished" to the debug output.
// Each text is fixed as written, with or without its period and newline.
#include "toolbox/os_utilities.h"
#include "win/debug.h"

namespace {

void NotFinished(const char* text) {
    OutputDebugStringA(text);
}

// The system parameter record: 20 bytes, the first the validity byte.
unsigned char systemParameters[20] = {0xA8};

}  // namespace

QXTOOLS_API int32_t KeyTrans(const void*, int32_t keyCode, uint32_t*) {
    NotFinished("KeyTrans not finished.\n");
    return keyCode;
}

QXTOOLS_API OSErr DTInstall(void*) {
    NotFinished("DTInstall not finished.\n");
    return -1;
}

QXTOOLS_API void SetTrapAddress(void*, int32_t) {
    NotFinished("SetTrapAddress not finished.\n");
}

QXTOOLS_API void NSetTrapAddress(void*, int32_t, int32_t) {
    NotFinished("NSetTrapAddress not finished\n");
}

QXTOOLS_API int32_t GetTrapAddress(int32_t) {
    return -1;
}

QXTOOLS_API int32_t NGetTrapAddress(int32_t, int32_t) {
    return -1;
}

QXTOOLS_API void Enqueue(void*, void*) {
    NotFinished("Enqueue not finished.\n");
}

QXTOOLS_API OSErr Dequeue(void*, void*) {
    NotFinished("Dequeue not finished.\n");
    return -1;
}

QXTOOLS_API int32_t SetCurrentA5(void) {
    NotFinished("SetCurrentA5 not finished.\n");
    return -1;
}

QXTOOLS_API int32_t SetA5(int32_t) {
    NotFinished("SetA5 not finished");
    return -1;
}

QXTOOLS_API void SetUpA5(void) {
    NotFinished("SetUpA5 not finished");
}

QXTOOLS_API void RestoreA5(void) {
    NotFinished("RestoreA5 not finished");
}

QXTOOLS_API void Restart(void) {
    NotFinished("Restart not finished");
}

QXTOOLS_API int8_t GetMMUMode(void) {
    return 0;
}

QXTOOLS_API void SwapMMUMode(int8_t* mode) {
    *mode = 0;
}

QXTOOLS_API OSErr WriteParam(void) {
    return noErr;
}

QXTOOLS_API void Environs(int16_t* rom, int16_t* machine) {
    *rom = 117;
    *machine = 2;
}

QXTOOLS_API unsigned char* GetSysPPtr(void) {
    return systemParameters;
}
