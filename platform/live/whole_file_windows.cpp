// Writing a file whole or not at all (platform/live/whole_file.h), on
// Windows: the C runtime's exclusive create, and MoveFileEx, since a plain
// rename there refuses to replace a file. Paths are UTF-8, the program's
// code page (its manifest says so); the wide calls take them through
// std::filesystem, so a name must be valid UTF-8 (the callers check).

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

// The process id keeps two running processes apart and the atomic counter keeps calls and threads
// within one apart: process 812 gets .veklija-812-0.tmp, then .veklija-812-1.tmp.
std::string temporary_name() {
    static std::atomic<unsigned> counter{0};
    return ".veklija-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

// A path without a folder part gets the bare temporary name, relative to the current directory
// like the path itself; joining an empty folder with a backslash would point at the drive's root
// instead.
std::string temporary_path_beside(const std::string& path) {
    const std::string folder = utf8_of(path_from_utf8(path).parent_path());
    const std::string name = temporary_name();
    return folder.empty() ? name : folder + "\\" + name;
}

std::string cannot_write(const std::string& path, int error) {
    return "cannot write " + path + ": " + file_error_words(error);
}

// Takes the thread's last error when it is called, so a Windows call put between the failure and
// this one can change what is reported.
std::string windows_error(const std::string& path) {
    return cannot_write(path, file_error_at(path, errno_of_windows_error(GetLastError())));
}

// With `beside`, `path` is the file to be written; without it, `path` is the folder itself. A
// result of -1 leaves the reason in errno.
int create_temporary(const std::string& path, std::string& temporary, bool beside) {
    int fd = -1;
    // Only a name already taken is worth another try, and each try draws a new counter value.
    // After 100 taken names the result is -1 with errno still EEXIST.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = beside ? temporary_path_beside(path) : utf8_of(path_from_utf8(path) / temporary_name());
        // Binary mode keeps newline bytes as written, and a child process does not inherit the
        // descriptor, which would hold the file open.
        fd = _wopen(path_from_utf8(temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// On failure `identity` stays as the caller set it.
bool identity_of(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity.device = info.dwVolumeSerialNumber;
    // The file index comes in two 32-bit halves: high 1 and low 5 make 4294967301. Without the
    // cast the shift would overflow a 32-bit value.
    identity.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// Takes over `fd` and closes it on every return. The callers depend on that, since Windows does
// not move or delete a file the C runtime still holds open.
std::string fill(int fd, const std::string& path, const std::function<std::string(std::FILE*)>& write,
                 FileIdentity* identity) {
    if (identity != nullptr) identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), *identity);
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        // No stream took the descriptor over, so it is closed here, after errno is saved from
        // being overwritten.
        _close(fd);
        return cannot_write(path, error);
    }
    // Cleared so that a nonzero value after the callback comes from the writing, not from
    // something earlier.
    errno = 0;
    std::string problem = write(file);
    const int write_error = errno;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_error = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_error = errno;
    // A stream error replaces even the callback's own message, and the errno left by the callback
    // goes before the flush's, being nearer the cause. A failed close counts only when nothing
    // else went wrong.
    if (!flushed) problem = cannot_write(path, write_error != 0 ? write_error : flush_error);
    else if (problem.empty() && !closed) problem = cannot_write(path, close_error);
    return problem;
}

std::string refused(const FileInFolder& target, const std::string& why) {
    return "refused " + target.shown + ": " + why;
}

}  // namespace

std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    std::string temporary;
    const int fd = create_temporary(path, temporary, true);
    // The C library says "No such file" for a name too long: Windows' own
    // code says what it was.
    if (fd < 0) return cannot_write(path, file_error_at(path, errno_of_windows_error(_doserrno)));
    std::string problem = fill(fd, path, write, nullptr);
    if (problem.empty() &&
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        problem = cannot_write(path, file_error_at(path, errno_of_windows_error(GetLastError())));
    if (!problem.empty()) _unlink(temporary.c_str());
    return problem;
}

// Windows has no openat: each folder on the way is looked at again once
// the bytes are written, just before the move, and a link or junction
// (a reparse point) refuses the file.
std::string write_new_file(const FileInFolder& target,
                           const std::function<std::string(const FileIdentity&)>& may_replace,
                           const std::function<std::string(std::FILE*)>& write, FileIdentity& written) {
    std::filesystem::path folder = path_from_utf8(target.folder.empty() ? "." : target.folder);
    for (const std::string& name : target.below) folder /= path_from_utf8(name);
    const std::string folder_text = utf8_of(folder);
    std::string temporary;
    const int fd = create_temporary(folder_text, temporary, false);
    if (fd < 0) return cannot_write(target.shown, errno);
    // `written` is filled in here, before the target is checked, so it can hold an identity even
    // when the file is then refused and removed.
    std::string problem = fill(fd, target.shown, write, &written);
    std::filesystem::path step = path_from_utf8(target.folder.empty() ? "." : target.folder);
    for (const std::string& name : target.below) {
        if (!problem.empty()) break;
        // With below = {a, b} this looks at folder\a, then folder\a\b; the starting folder itself
        // is not checked.
        step /= path_from_utf8(name);
        const DWORD attributes = GetFileAttributesW(step.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            problem = cannot_write(target.shown, ENOENT);
        else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            problem = refused(target, "the folder '" + name + "' is a link (links are not followed)");
    }
    const std::filesystem::path file = folder / path_from_utf8(target.name);
    // Attributes are those of the entry itself, not of a link's target. An unreadable entry counts
    // as absent, and the move below, which does not replace, reports what is wrong.
    const DWORD attributes = problem.empty() ? GetFileAttributesW(file.c_str()) : INVALID_FILE_ATTRIBUTES;
    const std::wstring from = path_from_utf8(temporary).wstring();
    if (!problem.empty()) {
    } else if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails if a file appeared meanwhile.
        if (!MoveFileExW(from.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) problem = windows_error(target.shown);
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Tested before the folder case because a link to a folder carries both attributes.
        problem = refused(target, "it is a link (links are not followed)");
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        problem = refused(target, "it is a folder");
    } else {
        FileIdentity there;
        // Access 0 asks for metadata only and full sharing tolerates other programs' handles; the
        // reparse flag opens a link itself rather than its target.
        const HANDLE handle = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const bool known = handle != INVALID_HANDLE_VALUE && identity_of(handle, there);
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        // A file whose identity cannot be read is not replaced, and `may_replace` is not asked.
        problem = known ? may_replace(there) : windows_error(target.shown);
        if (problem.empty() &&
            !MoveFileExW(from.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            problem = windows_error(target.shown);
    }
    if (!problem.empty()) _wunlink(from.c_str());
    return problem;
}
