/*
 * Plays one script against the program on a fresh HeadlessMachine and turns the way it ended into
 * an exit code. Both run_session overloads share run and differ in how events reach the machine: a
 * Script goes through its schedule, a ScriptStream is attached to its timeline. Either happens
 * before boot_pc and the program's start. Shots and state dumps are callbacks given to the script,
 * and a failed one throws OutputFailed, which run catches around the program.
 */
#include "platform/headless/session.h"

#include <cstdio>

#include "platform/headless/state_dump.h"
#include "platform/live/png_shot.h"
#include "platform/live/whole_file.h"
#include "platform/pc/emulated_pc.h"
#include "platform/script/script_schedule.h"

namespace {

// A shot or state file could not be written: the run stops, the script's
// author needs to know.
struct OutputFailed {
    // Not derived from std::exception, so a handler for that type does not swallow it on its way
    // to run.
    std::string message;
};

void write_state(const std::string& path, HeadlessMachine& machine, const SessionHooks& hooks) {
    const std::string members = hooks.state_members ? hooks.state_members() : std::string{};
    const std::string json = json_object({platform_state_members(machine.now_us()), members});
    const auto put = [&json](std::FILE* file) {
        std::fwrite(json.data(), 1, json.size(), file);
        return std::string{};  // a short write leaves the stream's error set
    };
    // write_output takes precedence; without it output_file may map the path, and with neither the
    // path is used as given.
    const std::string problem = hooks.write_output
                                    ? hooks.write_output(path, ".json", put)
                                    : write_whole_file(hooks.output_file ? hooks.output_file(path) : path, put);
    if (!problem.empty()) throw OutputFailed{problem};
}

}  // namespace

namespace {

int run(const SessionConfig& script_config, std::uint64_t time_limit_us, const SessionHooks& hooks,
        const std::function<void(HeadlessMachine&, const ScriptOutputs&)>& schedule,
        const std::function<std::size_t()>& events_left) {
    SessionConfig config = script_config;
    // The caller's limit replaces whatever the script's config held, in a copy that leaves the
    // script unchanged.
    config.time_limit_us = time_limit_us;
    HeadlessMachine machine(config);
    ScriptOutputs outputs;
    outputs.shot = [&hooks](const std::string& path) {
        const auto put = [&path](std::FILE* file) { return put_screen_png(file, path, pc().video); };
        const std::string problem =
            hooks.write_output ? hooks.write_output(path, ".png", put)
                               : write_screen_png(hooks.output_file ? hooks.output_file(path) : path, pc().video);
        if (!problem.empty()) throw OutputFailed{problem};
    };
    outputs.state = [&machine, &hooks](const std::string& path) { write_state(path, machine, hooks); };
    schedule(machine, outputs);
    boot_pc(machine);
    // The machine lives only for this run.
    struct Detach {
        // Declared after `machine`, so it is destroyed first: the machine is detached while it
        // still exists, on a return as well as on an exception.
        ~Detach() { detach_machine(); }
    } detach;
    int code = 0;
    try {
        code = hooks.program();
    } catch (const HeadlessTimeLimit& limit) {
        std::fflush(stdout);
        std::fprintf(stderr, "veklija-headless: stopped at the time limit, %s ms of virtual time\n",
                     json_ms(limit.at_us).c_str());
        // Both error returns skip hooks.ended and the notes below, which are for a program that
        // came back by itself.
        return session_time_limit;
    } catch (const OutputFailed& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "veklija-headless: %s\n", failure.message.c_str());
        return session_output_failed;
    }
    std::fflush(stdout);
    if (hooks.ended) hooks.ended(machine.now_us());
    // A stream may still hold events it has not passed to the timeline, so both counts are needed;
    // a Script adds 0.
    const std::size_t undelivered = machine.undelivered() + events_left();
    if (undelivered > 0) {
        std::fprintf(stderr, "veklija-headless: note: the program ended at %s ms, before %zu scripted event(s)\n",
                     json_ms(machine.now_us()).c_str(), undelivered);
    }
    if (machine.stalls() > 0) {
        std::fprintf(stderr,
                     "veklija-headless: warning: the program polled without idling; the clock was moved on %d times\n",
                     machine.stalls());
    }
    return code;
}

}  // namespace

int run_session(const Script& script, std::uint64_t time_limit_us, const SessionHooks& hooks) {
    return run(
        script.config, time_limit_us, hooks,
        [&script](HeadlessMachine& machine, const ScriptOutputs& outputs) {
            schedule_script(script, machine.schedule(), outputs);
        },
        [] { return std::size_t{0}; });
}

int run_session(ScriptStream& script, std::uint64_t time_limit_us, const SessionHooks& hooks) {
    return run(
        script.setup().config, time_limit_us, hooks,
        [&script](HeadlessMachine& machine, const ScriptOutputs& outputs) {
            script.attach(machine.timeline(), outputs);
        },
        [&script] { return script.events_left(); });
}
