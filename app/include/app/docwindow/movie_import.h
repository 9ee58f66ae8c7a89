// Import Movie: a movie file chosen (or named by the running script step)
// is opened through the movie wrapper and stored into the active container
// field as its poster frame ("PICT"), the file-reference items of its file
// and a "PATH" item of 4 zero bytes; the movie itself stays in its file.
// Also the start and end of the movie platform for the program.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/flavor_lists.h"
#include "toolbox/file_spec.h"
#include "toolbox/movies.h"
#include "toolbox/types.h"

struct DocumentRecord;

// The dialog's title string, its file types (FILTER_LIST) and its
// template, which is also its help context.
constexpr int16_t kImportMovieTitle = 2033;
constexpr int16_t kMovieFileTypes = 30;
constexpr int16_t kMovieDialogTemplate = 4003;
// The running step's option: it names its own file.
constexpr uint32_t kStepNamesFile = 0x8;

// Import Movie into the active container field.
void ImportQuickTimeCommand();
// Chooses the file (window none and a step that names its file: the
// step's), opens the movie and stores it through list into the active
// container. True when stored; a cancelled choice is silent, a movie the
// platform refuses reports 709 with its error number.
bool ImportMovie(DocumentRecord* window, FlavorList* list);
// The open-file dialog for a movie: 0 with *spec chosen, 1 cancelled.
int16_t ChooseMovieFile(FileSpec* spec);
// Builds the container's value (poster, file reference, "PATH") into list
// (cleared first) and stores it into the active container with the Import
// undo kind: 0, or the store's code.
int16_t StoreMovieInField(Movie movie, FlavorList* list, const FileSpec& spec);
// The movie's poster frame as a PICT handle (the caller's), or none.
Handle MoviePosterToPict(Movie movie);
