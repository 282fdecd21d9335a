// The recorder's file system on Windows (platform/script/recording_file.h).
// Paths are UTF-8, the program's code page (its manifest says so). The lock
// is a byte-range lock on the whole file; files are opened sharing
// deletion, so that the temporary recording can be renamed into place
// while it is open, as on POSIX.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/live/file_error.h"
#include "platform/live/windows_errors.h"
#include "platform/script/recording_file.h"

namespace {
bool lock_whole(HANDLE file) {
    OVERLAPPED from_start{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from_start) !=
           0;
}
}  // namespace

int open_recording_file(const std::string& path, int flags) {
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL)) disposition = CREATE_NEW;
    else if (flags & O_CREAT) disposition = (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & O_TRUNC) disposition = TRUNCATE_EXISTING;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = file_error_at(path, errno_of_windows_error(GetLastError()));
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

int open_recording_device(const std::string& path) { return open_recording_file(path, O_WRONLY); }

void lock_recording(int fd) { lock_whole(reinterpret_cast<HANDLE>(_get_osfhandle(fd))); }

bool recording_locked_by_another(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool locked = false;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        if (lock_whole(file)) {
            OVERLAPPED from_start{};
            UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &from_start);
        } else {
            locked = GetLastError() == ERROR_LOCK_VIOLATION;
        }
    }
    CloseHandle(file);
    return locked;
}

bool replace_file(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = file_error_at(to, errno_of_windows_error(GetLastError()));
    return false;
}

bool still_the_file_at(int fd, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION ours{}, there{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &ours)) return true;
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &there) != 0;
    CloseHandle(file);
    // Wine answers no volume for a handle opened only to write: the file's
    // index then says it alone.
    const bool same_volume = ours.dwVolumeSerialNumber == there.dwVolumeSerialNumber ||
                             ours.dwVolumeSerialNumber == 0 || there.dwVolumeSerialNumber == 0;
    return !known ||
           (same_volume && ours.nFileIndexHigh == there.nFileIndexHigh && ours.nFileIndexLow == there.nFileIndexLow);
}
