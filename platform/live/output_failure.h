#pragma once
// Files a session writes as it goes (the recording, the developer log, the
// statistics): a write that fails (a full disk, /dev/full, a file-size
// limit) is told at once on standard error with the file's name, the
// session goes on for the player, and the program's exit status then says
// that what was written is incomplete.

#include <string>

// The exit status of a run whose output could not be written whole.
inline constexpr int output_incomplete_exit = 2;

// "veklija" or "veklija-headless", the start of each message.
void set_output_program_name(const std::string& name);
// Tells "NAME: cannot write WHAT PATH: REASON; it is incomplete" once per path.
void report_output_failure(const std::string& what, const std::string& path, int error);
void report_output_failure(const std::string& what, const std::string& path, const std::string& reason);
bool output_failed();
// The program's exit code, or output_incomplete_exit when it ended well but
// some output failed.
int exit_code_after_outputs(int code);
