#pragma once
// What the recorder asks of the file system beyond the C runtime's common
// calls, where the systems differ: one file per system, chosen by the build
// (recording_file_posix.cpp, recording_file_windows.cpp). Descriptors are the
// C runtime's; a failure leaves errno set.

#include <string>

// Opens with open(2)'s flags (O_WRONLY, O_CREAT, O_EXCL, O_TRUNC), never
// inherited by child processes, bytes as they are (no text translation);
// new files get mode 0666 less the umask.
int open_recording_file(const std::string& path, int flags);
// Opens a device or a pipe that is written in place. A pipe that no program
// reads is refused at once (errno ENXIO) rather than waited on for ever.
int open_recording_device(const std::string& path);

// The recording lock: advisory, held for as long as the descriptor is open,
// so that two programs recording to one file notice each other.
void lock_recording(int fd);
bool recording_locked_by_another(const std::string& path);

// Puts the file at `from` in the place of `to`, replacing what is there.
bool replace_file(const std::string& from, const std::string& to);

// Whether the file open on fd is still the one at path (not replaced or removed).
bool still_the_file_at(int fd, const std::string& path);
