#pragma once
// Windows' error codes for files (GetLastError(), _doserrno) as the errno
// values that say the same, so that a failure on Windows is told in the
// words the other machines use (platform/live/file_error.h). Plain numbers,
// as Windows documents them, so the table is tested on every system.

#include <cerrno>

inline int errno_of_windows_error(unsigned long code) {
    switch (code) {
    case 2:    // ERROR_FILE_NOT_FOUND
    case 3:    // ERROR_PATH_NOT_FOUND
    case 53:   // ERROR_BAD_NETPATH
    case 161:  // ERROR_BAD_PATHNAME
        return ENOENT;
    case 5:   // ERROR_ACCESS_DENIED (a folder too: see file_error_at)
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
        return EACCES;
    case 19: return EROFS;  // ERROR_WRITE_PROTECT
    case 39:                // ERROR_HANDLE_DISK_FULL
    case 112:               // ERROR_DISK_FULL
        return ENOSPC;
    case 80:   // ERROR_FILE_EXISTS
    case 183:  // ERROR_ALREADY_EXISTS
        return EEXIST;
    case 123: return EINVAL;        // ERROR_INVALID_NAME: a character a name may not hold
    case 206: return ENAMETOOLONG;  // ERROR_FILENAME_EXCED_RANGE
    case 267: return ENOTDIR;       // ERROR_DIRECTORY
    default: return EIO;
    }
}
