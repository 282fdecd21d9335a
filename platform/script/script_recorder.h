#pragma once
// Writes a session as it is played, as a script for veklija-headless: the
// header (recording_header.h), the set-up, then every input exactly as the
// PC received it (key codes into the buffer, pointer positions in 640 x 480,
// button masks), each at its virtual microsecond (`at US`); it ends with the
// time of the close, so that the headless run closes at the same moment.
//
// The target is not created or truncated before the session begins
// (start()): the lines go to a temporary file beside it, renamed into place
// at the first flush, so a start-up that fails leaves the target as it was
// and nothing beside it. Preparing tries the folder (one made and removed
// at once) and opens a device or pipe, so a recording that cannot be made
// is refused before anything is played.
// Lines are kept in memory and written whole, at least once a second of
// play and within a second of wall time of being taken (the title screen
// and the pause hold virtual time still while the player moves), so a
// crash or a kill loses only the last moment and a reader never
// meets half a line that a full disk did not cause; after a failed write
// the file is cut back to its last whole line.
//
// Two programs recording to one file would splice their lines or lose one
// of them without a word, so a recording holds a lock (flock; on Windows a byte-range lock) on its file
// while it is written: a second program asking for the same file refuses it
// at start-up, and the kernel lets the lock go when a program ends however
// it ends, so no stale lock is left behind. A write that fails, or a file
// another program replaced meanwhile, is told at once
// (platform/live/output_failure.h); the session goes on unrecorded.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/live/input_timeline.h"
#include "platform/live/live_session.h"
#include "platform/pc/machine.h"

class ScriptRecorder final : public InputRecorder {
public:
    ScriptRecorder() = default;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder() override { close(); }

    // Takes the target's name, tries its folder and opens a device or pipe,
    // leaving the target as it is; false with `problem` set ("PATH: why")
    // when no recording can be made there.
    bool prepare(const std::string& path, std::string& problem);
    bool is_prepared() const { return !path_.empty(); }
    bool is_started() const { return started_ && fd_ >= 0; }
    // The session begins: creates the file and writes the set-up.
    // wall_start_us: the PC's time of day at virtual time 0, microseconds
    // since 1970 (it runs with the clock).
    void start(std::uint64_t wall_start_us, int mouse_buttons, Adapter adapter);
    void input(const TimedInput& e) override;
    // Called as the clock moves: marks each second of play and flushes.
    void time_passes(std::uint64_t now_us) override;
    // The wall clock held lines are timed by (microseconds, any origin):
    // with one, lines are written within a second of it of being taken,
    // however virtual time moves.
    void use_wall_clock(std::function<std::uint64_t()> now) { wall_clock_ = std::move(now); }
    // When the lines held now are due to be written, on that clock; 0: none
    // are held (or there is no wall clock). A machine that sleeps wakes by
    // then and calls flush_if_due().
    std::uint64_t flush_due_wall_us() const;
    void flush_if_due();
    // The window closed (or the program ended) at end_us: the last line.
    void finish(std::uint64_t end_us) override;
    void close();

private:
    void at(std::uint64_t us);
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    void failed(const std::string& reason);
    bool replaced() const;
    bool refuse(const std::string& why, std::string& problem);
    int create_temporary();              // in the target's folder; sets temporary_
    void forget_temporary(bool remove);  // renamed into place (false) or removed
    std::string path_;                   // the target as given, for messages
    std::string target_;                 // where the file goes (a link followed)
    std::string temporary_;              // until the first flush renames it
    int fd_ = -1;
    bool direct_ = false;    // a device or a pipe: written in place
    bool in_place_ = false;  // the folder may not be written: the target is, at start
    bool started_ = false;
    bool dead_ = false;    // a write failed: nothing more is written
    std::string pending_;  // whole lines not yet written
    std::uint64_t committed_ = 0;
    std::uint64_t at_us_ = 0;
    bool any_at_ = false;
    std::uint64_t flushed_at_us_ = 0;
    std::function<std::uint64_t()> wall_clock_;
    std::uint64_t held_since_wall_us_ = 0;  // when pending_ last became non-empty
    std::uint16_t buttons_ = 0;
    bool finished_ = false;
};
