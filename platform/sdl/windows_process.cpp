// The program's standing among Windows processes: where its messages go
// (platform/sdl/host_console.h) and how the end of its session reaches it
// (quit_on_session_end, platform/sdl/host_system.h).

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/host_console.h"
#include "platform/sdl/host_system.h"

namespace {

// --- The end of the session -------------------------------------------------

void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Runs on a thread of the system's own. A closing console, a log-off or a
// shut-down ends the process once this returns, so it waits for the game
// to finish its close (a frame or two; the system allows some seconds).
// Ctrl+C and Ctrl+Break go on to the C library's handler, which SDL's
// SIGINT handling turns into the quit event.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) return FALSE;
    push_quit();
    Sleep(10000);
    return TRUE;
}

// A log-off or shut-down asks every window first; the game then closes as
// if its window were closed, so a recording is finished before the
// system ends the process.
void SDLCALL on_window_message(void*, void*, unsigned int message, Uint64, Sint64) {
    if (message == WM_QUERYENDSESSION) push_quit();
}

// --- Messages without a console ---------------------------------------------

// What the program writes while no one can see it, kept (up to a limit)
// for the message box; a reader thread empties the pipe so no write blocks.
struct KeptOutput {
    HANDLE read_end = nullptr;
    int write_fds[2] = {-1, -1};  // the C runtime's copies of the pipe's write end
    std::thread reader;
    std::mutex mutex;
    std::string text;
};
KeptOutput kept_output;

constexpr std::size_t kept_limit = 16384;

bool stream_is_there(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// At the process's end: a run that never brought its video up ended at
// start-up (or only said something, as --help does): show what it said.
void show_kept_output() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd : kept_output.write_fds)
        if (fd >= 0) _close(fd);
    if (kept_output.reader.joinable()) kept_output.reader.join();
    std::string text;
    {
        const std::lock_guard<std::mutex> lock(kept_output.mutex);
        text = kept_output.text;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    MessageBoxW(nullptr, wide(text).c_str(), L"Veklija", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// Makes a standard stream (descriptor 1 or 2) write to the handle. A GUI
// program started without standard handles has streams with no descriptor
// at all, which freopen refuses; the C runtime's stream then gets its
// descriptor back by hand (the FILE layout is msvcrt's, fixed for good).
bool point_stream_at(std::FILE* stream, int number, HANDLE handle) {
    HANDLE copy = nullptr;  // the descriptor owns it
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(copy);
        return false;
    }
    const bool moved = _dup2(fd, number) == 0;
    _close(fd);
    if (!moved) return false;
    if (_fileno(stream) != number) stream->_file = number;
    std::setvbuf(stream, nullptr, _IONBF, 0);
    SetStdHandle(number == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(number)));
    return true;
}

// Points stdout and stderr (those that lead nowhere) at a pipe we read.
void keep_output(bool out_is_there, bool err_is_there) {
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return;
    kept_output.read_end = read_end;
    int slot = 0;
    if (!out_is_there && point_stream_at(stdout, 1, write_end)) kept_output.write_fds[slot++] = 1;
    if (!err_is_there && point_stream_at(stderr, 2, write_end)) kept_output.write_fds[slot++] = 2;
    CloseHandle(write_end);  // the descriptors hold their own copies
    kept_output.reader = std::thread([] {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(kept_output.read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            const std::lock_guard<std::mutex> lock(kept_output.mutex);
            if (kept_output.text.size() < kept_limit)
                kept_output.text.append(chunk, std::min<std::size_t>(got, kept_limit - kept_output.text.size()));
        }
    });
    std::atexit(show_kept_output);
}

}  // namespace

void quit_on_session_end() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SDL_SetWindowsMessageHook(on_window_message, nullptr);
}

void attach_host_console() {
    const bool out_is_there = stream_is_there(STD_OUTPUT_HANDLE);
    const bool err_is_there = stream_is_there(STD_ERROR_HANDLE);
    if (out_is_there && err_is_there) return;  // redirected to a file or a pipe
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            if (!out_is_there) point_stream_at(stdout, 1, console);
            if (!err_is_there) point_stream_at(stderr, 2, console);
            CloseHandle(console);
        }
        return;
    }
    keep_output(out_is_there, err_is_there);
}
