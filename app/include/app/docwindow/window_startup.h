// What the program's start-up and shut-down ask of the document-window
// subsystem, in its least form until that subsystem's own start-up code
// lands: each call does what start-up needs now (mostly nothing) and is
// written to the call log.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

struct DocumentRecord;

void InitClipboardCommands();
// The document frames' resources: the tool icon table (CloseToolIcons at
// DisposeDocumentFrames).
void InitDocumentFrames();
// The movie platform started and movies entered (movie_import.cpp): then
// MoviesAvailable, Import Movie is offered and container movies play.
void BeginMovies();
bool MoviesAvailable();
void ResetPictureImport();
void InitFieldEditor();
void ResetFieldEntry();
void InitDragSettings();
// The table of open documents: every slot free.
void ResetDocumentState();
// Leaves movies and lets the platform go, when they were available.
void EndMovies();
void EndDragManager();
void DisposeDocumentFrames();
void DisposeFieldEditor();
void EndOleContainer();
// The OLE container glue for the frame and its MDI client: false, none yet
// (documents embed nothing, and drag and drop is not started).
bool InitOleContainer(HWND frame, HWND client);
