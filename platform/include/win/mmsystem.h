// Multimedia: wave output and input devices, and multimedia file I/O (RIFF
// chunks over files and memory).
//
// Wave devices keep time by the layer's clock: a written buffer is done once
// its duration has passed on it (under the test clock, when the clock was
// moved that far). Completions are delivered when the program next takes or
// peeks at a message, or makes any wave call: MM_WOM_DONE / MM_WIM_DATA posted
// to a CALLBACK_WINDOW window, or the CALLBACK_FUNCTION procedure called on the
// thread that made that call. The devices are headless unless the host plugs
// in others (plat/sound.h).
//
// Thread: any thread; each device and each mmio handle is used by one thread
// at a time.
#pragma once

#include "win/types.h"

extern "C" {

typedef UINT MMRESULT;
typedef DWORD FOURCC;

QX_DECLARE_HANDLE(HWAVEOUT);
QX_DECLARE_HANDLE(HWAVEIN);
QX_DECLARE_HANDLE(HMMIO);
typedef HWAVEOUT* LPHWAVEOUT;
typedef HWAVEIN* LPHWAVEIN;

// ---- Results -----------------------------------------------------------------
#define MMSYSERR_NOERROR 0
#define MMSYSERR_BASE 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_BADERRNUM 9
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define MMSYSERR_HANDLEBUSY 12
#define MMSYSERR_INVALIDALIAS 13
#define WAVERR_BASE 32
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVERR_SYNC 35

// ---- Messages ----------------------------------------------------------------
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define MM_WIM_OPEN 0x3BE
#define MM_WIM_CLOSE 0x3BF
#define MM_WIM_DATA 0x3C0
// What a CALLBACK_FUNCTION procedure is given.
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE
#define WIM_OPEN MM_WIM_OPEN
#define WIM_CLOSE MM_WIM_CLOSE
#define WIM_DATA MM_WIM_DATA

// ---- Wave formats ------------------------------------------------------------
#define WAVE_FORMAT_PCM 1

typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

typedef struct waveformat_tag {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
} WAVEFORMAT;

typedef struct pcmwaveformat_tag {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
} PCMWAVEFORMAT;

// Formats a device reports in its caps (rate in kHz, mono/stereo, bits).
#define WAVE_FORMAT_1M08 0x00000001
#define WAVE_FORMAT_1S08 0x00000002
#define WAVE_FORMAT_1M16 0x00000004
#define WAVE_FORMAT_1S16 0x00000008
#define WAVE_FORMAT_2M08 0x00000010
#define WAVE_FORMAT_2S08 0x00000020
#define WAVE_FORMAT_2M16 0x00000040
#define WAVE_FORMAT_2S16 0x00000080
#define WAVE_FORMAT_4M08 0x00000100
#define WAVE_FORMAT_4S08 0x00000200
#define WAVE_FORMAT_4M16 0x00000400
#define WAVE_FORMAT_4S16 0x00000800

#define WAVECAPS_PITCH 0x0001
#define WAVECAPS_PLAYBACKRATE 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_SYNC 0x0010
#define WAVECAPS_SAMPLEACCURATE 0x0020

#define MAXPNAMELEN 32
typedef UINT MMVERSION;

typedef struct tagWAVEOUTCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
} WAVEOUTCAPSA, *LPWAVEOUTCAPSA;

typedef struct tagWAVEINCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
} WAVEINCAPSA, *LPWAVEINCAPSA;

// ---- Buffers -----------------------------------------------------------------
typedef struct wavehdr_tag {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;  // input: bytes the device put in the buffer
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    struct wavehdr_tag* lpNext;
    DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;

#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

// ---- Opening -----------------------------------------------------------------
#define WAVE_MAPPER ((UINT)-1)

#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000
#define CALLBACK_TASK 0x00020000
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_EVENT 0x00050000
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002
#define WAVE_MAPPED 0x0004

typedef void(CALLBACK* LPWAVECALLBACK)(HANDLE hdrvr, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                       DWORD_PTR dw2);
typedef LPWAVECALLBACK LPDRVCALLBACK;

// ---- Positions ---------------------------------------------------------------
#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004
#define TIME_SMPTE 0x0008
#define TIME_MIDI 0x0010
#define TIME_TICKS 0x0020

typedef struct mmtime_tag {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
        DWORD ticks;
        struct {
            BYTE hour, min, sec, frame, fps, dummy;
            BYTE pad[2];
        } smpte;
        struct {
            DWORD songptrpos;
        } midi;
    } u;
} MMTIME, *LPMMTIME;

// ---- Wave output ---------------------------------------------------------------
// Devices 0 .. count-1; WAVE_MAPPER chooses the first. Formats: PCM of 8 or 16
// bits, 1 or 2 channels, any rate, with a block align of channels * bytes per
// sample (else WAVERR_BADFORMAT).
WINBASEAPI UINT WINAPI waveOutGetNumDevs(void);
WINBASEAPI MMRESULT WINAPI waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc);
WINBASEAPI MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                                       DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
// WAVERR_STILLPLAYING while buffers are queued.
WINBASEAPI MMRESULT WINAPI waveOutClose(HWAVEOUT hwo);
WINBASEAPI MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
WINBASEAPI MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// Queues a prepared buffer; played after those queued before it.
WINBASEAPI MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
WINBASEAPI MMRESULT WINAPI waveOutPause(HWAVEOUT hwo);
WINBASEAPI MMRESULT WINAPI waveOutRestart(HWAVEOUT hwo);
// Every queued buffer done at once; the position back to 0.
WINBASEAPI MMRESULT WINAPI waveOutReset(HWAVEOUT hwo);
// Bytes, samples or milliseconds played since opening or the last reset
// (another wType is answered in TIME_BYTES).
WINBASEAPI MMRESULT WINAPI waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt);

// ---- Wave input ----------------------------------------------------------------
WINBASEAPI UINT WINAPI waveInGetNumDevs(void);
WINBASEAPI MMRESULT WINAPI waveInGetDevCapsA(UINT_PTR uDeviceID, LPWAVEINCAPSA pwic, UINT cbwic);
WINBASEAPI MMRESULT WINAPI waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                                      DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
WINBASEAPI MMRESULT WINAPI waveInClose(HWAVEIN hwi);
WINBASEAPI MMRESULT WINAPI waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
WINBASEAPI MMRESULT WINAPI waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
WINBASEAPI MMRESULT WINAPI waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
// Recording fills the queued buffers in order by the clock; each full buffer
// comes back (MM_WIM_DATA) with dwBytesRecorded set.
WINBASEAPI MMRESULT WINAPI waveInStart(HWAVEIN hwi);
// Stops; the buffer being filled comes back with what it holds, the empty
// ones stay queued.
WINBASEAPI MMRESULT WINAPI waveInStop(HWAVEIN hwi);
// Stops; every queued buffer comes back.
WINBASEAPI MMRESULT WINAPI waveInReset(HWAVEIN hwi);

// ---- Multimedia file I/O ---------------------------------------------------------
#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_OUTOFMEMORY (MMIOERR_BASE + 2)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_UNBUFFERED (MMIOERR_BASE + 10)
#define MMIOERR_PATHNOTFOUND (MMIOERR_BASE + 11)
#define MMIOERR_ACCESSDENIED (MMIOERR_BASE + 12)
#define MMIOERR_SHARINGVIOLATION (MMIOERR_BASE + 13)
#define MMIOERR_NETWORKERROR (MMIOERR_BASE + 14)
#define MMIOERR_TOOMANYOPENFILES (MMIOERR_BASE + 15)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 16)

#define MMIO_RWMODE 0x00000003
#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_CREATE 0x00001000
#define MMIO_PARSE 0x00000100
#define MMIO_DELETE 0x00000200
#define MMIO_EXIST 0x00004000
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_GETTEMP 0x00020000
#define MMIO_DIRTY 0x10000000

#define MMIO_TOUPPER 0x0010
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040
#define MMIO_CREATERIFF 0x0020
#define MMIO_CREATELIST 0x0040

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

#define mmioFOURCC(ch0, ch1, ch2, ch3)                                             \
    ((DWORD)(BYTE)(ch0) | ((DWORD)(BYTE)(ch1) << 8) | ((DWORD)(BYTE)(ch2) << 16) | \
     ((DWORD)(BYTE)(ch3) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_DOS mmioFOURCC('D', 'O', 'S', ' ')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

typedef LRESULT(CALLBACK* LPMMIOPROC)(LPSTR lpmmioinfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

// What mmioOpenA reads (fccIOProc, and for "MEM " pchBuffer, cchBuffer and
// adwInfo[0], the step a memory file grows by: 0 for a fixed size) and where
// it reports an error (wErrorRet).
typedef struct _MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    LPMMIOPROC pIOProc;
    UINT wErrorRet;
    HANDLE htask;
    LONG cchBuffer;
    LPSTR pchBuffer;
    LPSTR pchNext;
    LPSTR pchEndRead;
    LPSTR pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio;
} MMIOINFO, *LPMMIOINFO;
typedef const MMIOINFO* LPCMMIOINFO;

typedef struct _MMCKINFO {
    FOURCC ckid;
    DWORD cksize;        // bytes of data (a RIFF or LIST chunk's form type included)
    FOURCC fccType;      // RIFF and LIST chunks
    DWORD dwDataOffset;  // file offset of the data
    DWORD dwFlags;       // MMIO_DIRTY: created, its size to be written on ascending
} MMCKINFO, *LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// Opens a file (a Windows path; MMIO_CREATE makes or empties it, MMIO_DELETE
// deletes it, MMIO_EXIST only checks) or, with fccIOProc "MEM " and no name, a
// memory file over pchBuffer (cchBuffer bytes; with no buffer one of
// cchBuffer bytes is made, and grows by adwInfo[0] when written past its end).
// NULL on failure, with the MMIOERR code in wErrorRet.
WINBASEAPI HMMIO WINAPI mmioOpenA(LPSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen);
WINBASEAPI MMRESULT WINAPI mmioClose(HMMIO hmmio, UINT fuClose);
// Bytes read (stopping at the end of the chunk descended into, and of the
// data), or -1.
WINBASEAPI LONG WINAPI mmioRead(HMMIO hmmio, LPSTR pch, LONG cch);
WINBASEAPI LONG WINAPI mmioWrite(HMMIO hmmio, const char* pch, LONG cch);
// The new position, or -1.
WINBASEAPI LONG WINAPI mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);
WINBASEAPI MMRESULT WINAPI mmioFlush(HMMIO hmmio, UINT fuFlush);
// Writes the chunk's head at the position (MMIO_CREATERIFF, MMIO_CREATELIST:
// "RIFF"/"LIST" and the form type fccType) and marks it dirty.
WINBASEAPI MMRESULT WINAPI mmioCreateChunk(HMMIO hmmio, LPMMCKINFO pmmcki, UINT fuCreate);
// Reads the next chunk's head, or with MMIO_FINDCHUNK / FINDRIFF / FINDLIST
// the first matching one, within the parent when given. A chunk whose size
// runs past its parent or the data is refused (MMIOERR_INVALIDFILE); none
// found gives MMIOERR_CHUNKNOTFOUND.
WINBASEAPI MMRESULT WINAPI mmioDescend(HMMIO hmmio, LPMMCKINFO pmmcki, LPCMMCKINFO pmmckiParent,
                                       UINT fuDescend);
// Leaves the chunk: a dirty one gets its size written back and a pad byte
// when odd; the position moves past the chunk (and its pad byte, when there).
WINBASEAPI MMRESULT WINAPI mmioAscend(HMMIO hmmio, LPMMCKINFO pmmcki, UINT fuAscend);
// Four characters, padded with blanks (MMIO_TOUPPER: upper case).
WINBASEAPI FOURCC WINAPI mmioStringToFOURCCA(LPCSTR sz, UINT uFlags);

#define mmioOpen mmioOpenA
#define mmioStringToFOURCC mmioStringToFOURCCA
#define waveOutGetDevCaps waveOutGetDevCapsA
#define waveInGetDevCaps waveInGetDevCapsA

}  // extern "C"
