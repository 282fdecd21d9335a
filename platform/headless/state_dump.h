#pragma once
// The emulated PC's state as JSON members, for the runner's `state` command.
// Times are milliseconds of virtual time since main started, with three
// decimals (the clock counts whole microseconds): frame 1 begins at 16.667.

#include <cstdint>
#include <string>
#include <vector>

// Members `time_ms`, `frame`, `mouse_buttons`, `palette`, `pointer`,
// `keys_waiting` and `tones` ([time_ms, hz] for every speaker change, hz as
// tone_on asked for it, 0 for silence). No braces: the runner joins these with
// the members of the layers above into one object.
std::string platform_state_members(std::uint64_t now_us);

// A JSON object of the given member lists (each "\"name\": value" lines).
std::string json_object(const std::vector<std::string>& member_lists);

// Small helpers for writing members the same way everywhere.
std::string json_ms(std::uint64_t us);
std::string json_member(const std::string& name, const std::string& value);
