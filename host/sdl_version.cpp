/*
 * Asks the loaded SDL itself, since the compiled-in headers' version may differ.
 */
#include "host/sdl_version.h"

#include <SDL_version.h>

namespace host {

LibraryVersion sdlVersion()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    return {linked.major, linked.minor, linked.patch};
}

}  // namespace host
