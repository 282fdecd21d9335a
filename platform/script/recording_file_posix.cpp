/*
 * Opens, locks, renames and compares recording files through POSIX calls.
 */
#include "platform/script/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int open_recording_file(const std::string& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); }

int open_recording_device(const std::string& path) {
    // O_NONBLOCK makes the open of a pipe without a reader fail instead of waiting; it is taken
    // off again below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fd;
    // Writes wait as any file's do: a pipe's reader sets the pace.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) static_cast<void>(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
    return fd;
}

void lock_recording(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

bool recording_locked_by_another(const std::string& path) {
    // flock ties a lock to the open file, not the process, so this separate open meets even a lock
    // this program holds.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat s {};
    bool locked = false;
    // Only regular files are tried; a lock won by the attempt goes with the close.
    if (::fstat(fd, &s) == 0 && S_ISREG(s.st_mode))
        locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

bool replace_file(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool still_the_file_at(int fd, const std::string& path) {
    struct stat ours {
    }, there{};
    if (::fstat(fd, &ours) != 0) return true;
    if (::stat(path.c_str(), &there) != 0) return false;
    // Inode numbers repeat between file systems, so the device must match too.
    return ours.st_dev == there.st_dev && ours.st_ino == there.st_ino;
}
