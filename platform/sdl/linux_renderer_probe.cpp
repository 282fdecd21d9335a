#include "platform/sdl/host_system.h"

#include <cstring>
#include <string>

#if defined(__linux__)
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

// A GPU the program could draw with: on Linux that is a DRM render node it
// may open. Elsewhere there is no cheap answer, so one is assumed.
bool gpu_may_be_present() {
#if defined(__linux__)
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
        const std::string path = std::string("/dev/dri/") + entry->d_name;
        if (access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
#else
    return true;
#endif
}

// Whether OpenGL here is drawn by the CPU, asked of OpenGL itself.
bool opengl_is_software() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return false;
    bool software = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int gl_renderer = 0x1F01;
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(gl_renderer)) : nullptr;
        if (name != nullptr)
            software = std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
                       std::strstr(name, "Software Rasterizer") != nullptr || std::strstr(name, "swrast") != nullptr;
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return software;
}

}  // namespace

bool host_renders_on_cpu() { return !gpu_may_be_present() || opengl_is_software(); }
