#pragma once
// Runs the real veklija-headless on a script, as a separate process, in a
// fresh temporary directory (relative shot and state paths land there).

#include <string>

struct RunnerResult {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    std::string dir;  // where it ran; files it wrote are here, removed with the result

    RunnerResult() = default;
    RunnerResult(RunnerResult&& other) noexcept;
    RunnerResult& operator=(RunnerResult&&) = delete;
    ~RunnerResult();
};

RunnerResult run_runner(const std::string& script, const std::string& extra_args = "");

// The same with more say over the shell line that starts it.
struct RunnerCall {
    std::string args;                       // options before the script's name
    std::string script_arg = "script.txt";  // e.g. "- <script.txt" to read it from stdin
    std::string before;                     // shell commands run first in the folder, e.g. "ulimit -f 1"
};
// `launcher`, when given, is a command the runner is started under (e.g.
// "unshare -rm sh -c '...'", the runner and its arguments then as "$0" "$@").
RunnerResult run_runner(const std::string& script, const RunnerCall& call, const std::string& launcher = "");

// The whole content of a file, empty when it cannot be read.
std::string file_text(const std::string& path);
