#include "platform/sdl/host_console.h"
#include "platform/sdl/host_system.h"

#include <csignal>

#if __has_include(<unistd.h>)
namespace {
// Handed on as a terminate request, which SDL's own handler turns into the
// quit event; raise() is safe in a signal handler.
void terminate_instead(int) { std::raise(SIGTERM); }
}  // namespace

void quit_on_session_end() {
    struct sigaction action {};
    if (sigaction(SIGHUP, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
    action.sa_handler = terminate_instead;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGHUP, &action, nullptr);
}
#else
void quit_on_session_end() {}
#endif

void tell_file_size_limits() { std::signal(SIGXFSZ, SIG_IGN); }

// The standard streams are there already.
void attach_host_console() {}
