// The process's scrap record and the clipboard messages of its owner.
#include "app/support/process_scrap.h"

namespace {

ScrapRecord* g_scrap = nullptr;

}  // namespace

ScrapRecord* ProcessScrap() {
    return g_scrap;
}

void SetProcessScrap(ScrapRecord* scrap) {
    g_scrap = scrap;
}

bool ProcessScrapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    return ScrapOwnerMessage(g_scrap, message, wParam, lParam);
}
