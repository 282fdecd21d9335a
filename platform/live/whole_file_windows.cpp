// Writing a file whole or not at all (platform/live/whole_file.h), on
// Windows: the C runtime's exclusive create, and MoveFileEx, since a plain
// rename there refuses to replace a file. Paths are UTF-8, the program's
// code page (its manifest says so).

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/live/file_error.h"
#include "platform/live/utf8_path.h"
#include "platform/live/whole_file.h"
#include "platform/live/windows_errors.h"

namespace {

std::string temporary_path_beside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = utf8_of(path_from_utf8(path).parent_path());
    const std::string name =
        ".veklija-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    return folder.empty() ? name : folder + "\\" + name;
}

std::string cannot_write(const std::string& path, int error) {
    return "cannot write " + path + ": " + file_error_words(error);
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporary_path_beside(path);
        fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    // The C library says "No such file" for a name too long: Windows' own
    // code says what it was.
    if (fd < 0) return cannot_write(path, file_error_at(path, errno_of_windows_error(_doserrno)));
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        _close(fd);
        _unlink(temporary.c_str());
        return cannot_write(path, error);
    }
    errno = 0;
    std::string problem = write(file);
    const int write_error = errno;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_error = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_error = errno;
    if (!flushed) problem = cannot_write(path, write_error != 0 ? write_error : flush_error);
    else if (problem.empty() && !closed) problem = cannot_write(path, close_error);
    if (problem.empty() &&
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        problem = cannot_write(path, file_error_at(path, errno_of_windows_error(GetLastError())));
    if (!problem.empty()) _unlink(temporary.c_str());
    return problem;
}
