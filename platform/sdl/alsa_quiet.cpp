// Linux: ALSA's own printing silenced (platform/sdl/host_system.h).

#include <dlfcn.h>

#include <cstring>

#include "platform/sdl/host_system.h"

namespace {

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// ALSA prints every failed step of opening its default device on standard
// error, a page of it on a machine with no sound card. Its errors still come
// back as error codes (SDL reports the device as not opened); only the
// printing is silenced, in the library SDL has already loaded, so nothing is
// loaded that SDL would not load.
void quiet_host_audio() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set_handler(&ignore_alsa_error);
    dlclose(alsa);  // drops our reference only; SDL keeps its own
}
