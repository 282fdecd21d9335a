#include "platform/live/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/live/file_error.h"
#include "platform/live/utf8_path.h"

namespace {

// A short name of our own: beside a long file name a suffixed one could
// pass the name length limit.
std::string temporary_name() {
    static std::atomic<unsigned> counter{0};
    return ".veklija-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

std::string temporary_path_beside(const std::string& path) {
    const std::filesystem::path folder = path_from_utf8(path).parent_path();
    const std::string name = temporary_name();
    return utf8_of(folder.empty() ? std::filesystem::path(name) : folder / name);
}

std::string cannot_write(const std::string& path, int error) {
    return "cannot write " + path + ": " + file_error_words(error);
}

// Creates a temporary file in `folder` (a descriptor, or AT_FDCWD with a
// path beside `path`) with mode 0666 less the umask, as for any file the
// program creates. A name left over by an earlier process of the same id is
// passed over.
int create_temporary(int folder, const std::string& path, std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder == AT_FDCWD ? temporary_path_beside(path) : temporary_name();
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// Fills the open temporary file and closes it; empty or the problem.
std::string fill(int fd, const std::string& path, const std::function<std::string(std::FILE*)>& write,
                 FileIdentity* identity) {
    if (identity != nullptr) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) *identity = {static_cast<std::uint64_t>(st.st_dev), st.st_ino};
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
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
    return problem;
}

// Renames the temporary file onto a name nothing holds, failing rather
// than replacing what appeared there meanwhile.
int rename_no_replace(int folder, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A file system without it: a hard link is never made over a name.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return -1;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

std::string refused(const FileInFolder& target, const std::string& why) {
    return "refused " + target.shown + ": " + why;
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    std::string temporary;
    const int fd = create_temporary(AT_FDCWD, path, temporary);
    if (fd < 0) return cannot_write(path, errno);
    std::string problem = fill(fd, path, write, nullptr);
    if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) problem = cannot_write(path, errno);
    if (!problem.empty()) ::unlink(temporary.c_str());
    return problem;
}

std::string write_new_file(const FileInFolder& target,
                           const std::function<std::string(const FileIdentity&)>& may_replace,
                           const std::function<std::string(std::FILE*)>& write, FileIdentity& written) {
    int folder = ::open(target.folder.empty() ? "." : target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return cannot_write(target.shown, errno);
    struct Close {
        int& fd;
        ~Close() { ::close(fd); }
    } close_folder{folder};
    for (const std::string& name : target.below) {
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            struct stat st {};
            if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return refused(target, "the folder '" + name + "' is a link (links are not followed)");
            return cannot_write(target.shown, error);
        }
        ::close(folder);
        folder = next;
    }
    std::string temporary;
    const int fd = create_temporary(folder, target.name, temporary);
    if (fd < 0) return cannot_write(target.shown, errno);
    std::string problem = fill(fd, target.shown, write, &written);
    // What holds the name now, at the moment of writing.
    struct stat st {};
    const bool exists = problem.empty() && ::fstatat(folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!problem.empty()) {
    } else if (exists && S_ISLNK(st.st_mode)) {
        problem = refused(target, "it is a link (links are not followed)");
    } else if (exists && !S_ISREG(st.st_mode)) {
        problem = refused(target, S_ISDIR(st.st_mode) ? "it is a folder" : "it exists and is not a regular file");
    } else if (exists) {
        problem = may_replace({static_cast<std::uint64_t>(st.st_dev), st.st_ino});
        if (problem.empty() && ::renameat(folder, temporary.c_str(), folder, target.name.c_str()) != 0)
            problem = cannot_write(target.shown, errno);
    } else if (rename_no_replace(folder, temporary, target.name) != 0) {
        problem = errno == EEXIST ? refused(target, "a file of that name appeared while it was written")
                                  : cannot_write(target.shown, errno);
    }
    if (!problem.empty()) ::unlinkat(folder, temporary.c_str(), 0);
    return problem;
}
