// What new files and copies ask of the layers above the files layer,
// answered here (files/new_file_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallNewFileAnswers();
