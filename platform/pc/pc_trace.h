#pragma once
// What the PC reports of itself as it runs, for a developer's log: every
// speaker change and every frame it presents, in virtual time since boot.
// A front end sets a trace for the run (platform/live/dev_log.h writes one
// to a file); with none set, nothing is reported.

#include <cstdint>

#include "platform/pc/machine.h"

class PcTrace {
public:
    virtual ~PcTrace() = default;
    virtual void tone(std::uint64_t time_us, double hz) = 0;
    virtual void frame(std::uint64_t time_us, const FrameView& frame) = 0;
};

PcTrace* pc_trace();
void set_pc_trace(PcTrace* trace);
