#include "sdl_cursors.h"

#include <map>

namespace qxsdl {
namespace {

struct SystemCursor {
    int idc;
    SDL_SystemCursor sdl;
};

// The up arrow and the icon cursor have no SDL equivalent: the arrow.
constexpr SystemCursor kSystemCursors[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW},     {32513, SDL_SYSTEM_CURSOR_IBEAM},
    {32514, SDL_SYSTEM_CURSOR_WAIT},      {32515, SDL_SYSTEM_CURSOR_CROSSHAIR},
    {32640, SDL_SYSTEM_CURSOR_SIZEALL},   {32642, SDL_SYSTEM_CURSOR_SIZENWSE},
    {32643, SDL_SYSTEM_CURSOR_SIZENESW},  {32644, SDL_SYSTEM_CURSOR_SIZEWE},
    {32645, SDL_SYSTEM_CURSOR_SIZENS},    {32646, SDL_SYSTEM_CURSOR_SIZEALL},
    {32648, SDL_SYSTEM_CURSOR_NO},        {32649, SDL_SYSTEM_CURSOR_HAND},
    {32650, SDL_SYSTEM_CURSOR_WAITARROW},
};

std::map<int, SDL_Cursor*>& SystemCursors() {
    static std::map<int, SDL_Cursor*> cursors;
    return cursors;
}

SDL_Cursor*& ImageCursor() {
    static SDL_Cursor* cursor = nullptr;
    return cursor;
}

SDL_Cursor* SystemCursorOf(int idc) {
    SDL_SystemCursor which = SDL_SYSTEM_CURSOR_ARROW;
    for (const SystemCursor& c : kSystemCursors)
        if (c.idc == idc) which = c.sdl;
    SDL_Cursor*& made = SystemCursors()[static_cast<int>(which)];
    if (!made) made = SDL_CreateSystemCursor(which);
    return made;
}

SDL_Cursor* ImageCursorOf(const plat::DisplayCursor& c) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(c.argb.data()), c.width, c.height,
                                           32, c.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, static_cast<int>(c.hotspot.x),
                                               static_cast<int>(c.hotspot.y));
    SDL_FreeSurface(surface);
    return cursor;
}

}  // namespace

void ShowDisplayCursor(const plat::DisplayCursor& cursor) {
    SDL_Cursor* shape = nullptr;
    if (cursor.systemId) {
        shape = SystemCursorOf(cursor.systemId);
    } else if (SDL_Cursor* made = ImageCursorOf(cursor)) {
        SDL_Cursor*& current = ImageCursor();
        SDL_SetCursor(made);
        if (current) SDL_FreeCursor(current);
        current = made;
    }
    if (shape) SDL_SetCursor(shape);
    SDL_ShowCursor(cursor.shown ? SDL_ENABLE : SDL_DISABLE);
}

void FreeCursors() {
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [which, cursor] : SystemCursors()) SDL_FreeCursor(cursor);
    SystemCursors().clear();
    if (ImageCursor()) SDL_FreeCursor(ImageCursor());
    ImageCursor() = nullptr;
}

}  // namespace qxsdl
