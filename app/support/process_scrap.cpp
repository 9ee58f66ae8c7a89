// The clipboard messages of the scrap's owner.
#include "app/support/process_scrap.h"

#include "app/support/toolbox_context.h"
#include "toolbox/scrap.h"

bool ProcessScrapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    return ScrapOwnerMessage(AppScrap, message, wParam, lParam);
}
