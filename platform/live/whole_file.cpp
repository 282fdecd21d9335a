#include "platform/live/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/live/file_error.h"
#include "platform/live/utf8_path.h"

namespace {

// A short name of our own in the path's folder: beside a long file name a
// suffixed one could pass the name length limit.
std::string temporary_path_beside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = path_from_utf8(path).parent_path();
    const std::string name = ".veklija-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return utf8_of(folder.empty() ? std::filesystem::path(name) : folder / name);
}

std::string cannot_write(const std::string& path, int error) {
    return "cannot write " + path + ": " + file_error_words(error);
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    // Mode 0666 less the umask, as for any file the program creates. A name
    // left over by an earlier process of the same id is passed over.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporary_path_beside(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return cannot_write(path, errno);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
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
    if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) problem = cannot_write(path, errno);
    if (!problem.empty()) ::unlink(temporary.c_str());
    return problem;
}
