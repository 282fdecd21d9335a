/*
 * Keeps a process-wide record, behind one mutex, of which output paths have failed, tells of a
 * path on its first failure only, and changes a successful exit code once there has been a
 * failure.
 */
#include "platform/live/output_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/live/file_error.h"

namespace {
std::mutex guard;
std::string program_name = "veklija";
std::set<std::string> told;
bool failed = false;
}  // namespace

void set_output_program_name(const std::string& name) {
    std::lock_guard<std::mutex> lock(guard);
    program_name = name;
}

void report_output_failure(const std::string& what, const std::string& path, const std::string& reason) {
    std::lock_guard<std::mutex> lock(guard);
    failed = true;
    if (!told.insert(path).second) return;
    std::fprintf(stderr, "%s: cannot write %s %s: %s; it is incomplete\n", program_name.c_str(), what.c_str(),
                 path.c_str(), reason.c_str());
    std::fflush(stderr);
}

void report_output_failure(const std::string& what, const std::string& path, int error) {
    // A zero error number is told as EIO. The lock is left to the overload called here, because
    // guard is not recursive.
    report_output_failure(what, path, file_error_words(error != 0 ? error : EIO));
}

bool output_failed() {
    std::lock_guard<std::mutex> lock(guard);
    return failed;
}

int exit_code_after_outputs(int code) { return code == 0 && output_failed() ? output_incomplete_exit : code; }
