#include "platform/script/script_schedule.h"

void schedule_script(const Script& script, InputSchedule& schedule, const ScriptOutputs& outputs) {
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case Kind::wait: schedule.wait_frames(c.a); break;
        case Kind::at: schedule.at_us(static_cast<std::uint64_t>(c.a)); break;
        case Kind::key: schedule.key(static_cast<std::uint8_t>(c.a)); break;
        case Kind::extended: schedule.extended(static_cast<std::uint8_t>(c.a)); break;
        case Kind::move: schedule.move(static_cast<int>(c.a), static_cast<int>(c.b)); break;
        case Kind::buttons: schedule.press(static_cast<std::uint16_t>(c.a)); break;
        case Kind::click: schedule.click(static_cast<int>(c.a), static_cast<int>(c.b)); break;
        case Kind::shot:
            if (outputs.shot) schedule.call([shot = outputs.shot, path = c.path] { shot(path); });
            break;
        case Kind::state:
            if (outputs.state) schedule.call([state = outputs.state, path = c.path] { state(path); });
            break;
        }
    }
    schedule.close();
}
