/*
 * Runs the headless program through the shell in a temporary directory of its own and collects
 * exit code and output. The result owns that directory: it lasts as long as the result and is
 * removed by its destructor.
 */
#include "tests/support/runner_process.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RunnerResult::RunnerResult(RunnerResult&& other) noexcept
    : exit_code(other.exit_code), out(std::move(other.out)), err(std::move(other.err)), dir(std::move(other.dir)) {
    // A moved-from string need not be empty; clearing it keeps the old object's destructor from
    // deleting the directory.
    other.dir.clear();
}

RunnerResult::~RunnerResult() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

RunnerResult run_runner(const std::string& script, const std::string& extra_args) {
    RunnerCall call;
    call.args = extra_args;
    return run_runner(script, call);
}

RunnerResult run_runner(const std::string& script, const RunnerCall& call, const std::string& launcher) {
    RunnerResult r;
    std::string pattern = (std::filesystem::temp_directory_path() / "veklija-runner-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable string.
    if (mkdtemp(pattern.data()) == nullptr) return r;
    r.dir = pattern;
    { std::ofstream(r.dir + "/script.txt") << script; }
    const std::string command = "cd '" + r.dir + "' && " + (call.before.empty() ? "" : call.before + " && ") +
                                launcher + " '" VEKLIJA_HEADLESS_BINARY "' " + call.args + " " + call.script_arg +
                                " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // When the commands in `before` fail, the runner is not started and their status appears here.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = file_text(r.dir + "/out.txt");
    r.err = file_text(r.dir + "/err.txt");
    return r;
}
