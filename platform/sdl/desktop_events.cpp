/*
 * Sorts SDL's events into input for the session, changes of its presence and work on the window.
 * handle() is the way in for each polled event: the pad is asked first, then the event's type
 * decides. Keys, moves and buttons all leave as TimedInput through session_.host_input(). Redraws
 * are only noted in redraw_, for the code that pumps or sleeps to carry out. A key press and the
 * text SDL sends for it are tied together by swallow_text_, so one press does not reach the game
 * twice.
 */
#include <SDL.h>

#include "platform/pc/mouse_driver.h"
#include "platform/sdl/desktop_host.h"
#include "platform/sdl/dos_keys.h"
#include "platform/sdl/host_system.h"

// SDL's events as the live session's input: keys (and a pad's, with their
// repeats), the pointer and its buttons, a close; the window's changes as
// its presence, which freezes or thaws the game.

void DesktopMachine::queue_key(DosKey k) {
    TimedInput t;
    t.kind = k.extended ? TimedInput::Kind::extended : TimedInput::Kind::key;
    t.a = k.code;
    session_.host_input(std::move(t));
}

// A pad's event as keys: true when it was a pad's.
bool DesktopMachine::gamepad_event(const SDL_Event& e) {
    if (!gamepads_.handle(e, SDL_GetTicks(), pad_keys_)) return false;
    pad_keys();
    return true;
}

// The held pad direction's repeats that have come due.
void DesktopMachine::gamepad_repeats() {
    gamepads_.repeat(SDL_GetTicks(), pad_keys_);
    pad_keys();
}

void DesktopMachine::pad_keys() {
    for (const DosKey& k : pad_keys_) queue_key(k);
    // The vector is shared by pad events and repeats; emptied here, so keys already queued are not
    // sent again.
    pad_keys_.clear();
}

void DesktopMachine::buttons_changed(std::uint16_t buttons) {
    // buttons_ is the mask last sent, so letting go of everything when nothing is held queues no
    // event.
    if (buttons == buttons_) return;
    buttons_ = buttons;
    TimedInput e;
    e.kind = TimedInput::Kind::buttons;
    e.a = buttons;
    session_.host_input(std::move(e));
}

void DesktopMachine::pointer_moved(int window_x, int window_y) {
    int x = 0, y = 0;
    const bool over = window_.to_screen(window_x, window_y, x, y);
    window_.host_cursor_over_picture(over);
    // The move is queued even when the pointer is off the picture; `over` only decides the host
    // cursor.
    TimedInput e;
    e.kind = TimedInput::Kind::move;
    e.a = x;
    e.b = y;
    session_.host_input(std::move(e));
}

void DesktopMachine::handle(const SDL_Event& e) {
    if (gamepad_event(e)) return;
    auto key = [this](DosKey k) { queue_key(k); };
    switch (e.type) {
    case SDL_QUIT: session_.close(); break;
    case SDL_SYSWMEVENT:
        if (window_.is_open() && is_destroyed_window_event(e, SDL_GetWindowFromID(window_.id()))) session_.close();
        break;
    case SDL_WINDOWEVENT: handle_window_event(e.window); break;
    case SDL_DROPFILE:
        if (e.drop.file != nullptr) {
            dropped_file(e.drop.file);
            // SDL leaves the file name's memory to the receiver of the event, so it is freed here,
            // once dropped_file() has returned.
            SDL_free(e.drop.file);
        }
        break;
    case SDL_KEYDOWN: {
        // A press may bring no text, as an arrow key does; a flag left over from it would eat the
        // text of this one.
        swallow_text_ = false;
        const SDL_Keysym& k = e.key.keysym;
        if (window_key(k, e.key.repeat != 0)) {
            swallow_text_ = true;
            break;
        }
        // A key with no code here is left to the SDL_TEXTINPUT that may follow, which carries the
        // character of the user's keyboard layout.
        if (const auto code = dos_key_for(k)) {
            key(*code);
            swallow_text_ = true;
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (swallow_text_) {
            swallow_text_ = false;
            break;
        }
        // The text is UTF-8 and is taken a byte at a time; bytes without a DOS key are skipped.
        for (const char* c = e.text.text; *c != '\0'; ++c)
            if (const auto code = dos_key_for_text_byte(static_cast<unsigned char>(*c))) key(*code);
        break;
    case SDL_MOUSEMOTION: pointer_moved(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        std::uint16_t bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) bit = 1;
        if (e.button.button == SDL_BUTTON_RIGHT) bit = 2;
        if (e.button.button == SDL_BUTTON_MIDDLE) bit = 4;
        if (bit == 0) break;
        // The position goes first, so the game gets the press or release where it happened.
        pointer_moved(e.button.x, e.button.y);
        // With left held (1), pressing right gives 3; releasing left then gives 2.
        buttons_changed(e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit));
        break;
    }
    // A device reset loses the textures themselves, so they are made anew; a targets reset loses
    // only what was drawn into render targets.
    case SDL_RENDER_DEVICE_RESET:
        window_.recreate_texture();
        redraw_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
        window_.targets_lost();
        redraw_ = true;
        break;
    default: break;
    }
}

void DesktopMachine::handle_window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: session_.close(); break;
    case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        redraw_ = true;
        window_resized();
        break;
    case SDL_WINDOWEVENT_SHOWN:
        session_.presence().hidden = false;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN: session_.presence().hidden = true; break;
    case SDL_WINDOWEVENT_MINIMIZED: session_.presence().minimized = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    // A minimized window can come back maximized, so this ends the minimized state too.
    case SDL_WINDOWEVENT_MAXIMIZED:
        session_.presence().minimized = false;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Stays set when focus is lost, which tells a window that lost the keyboard from one that
        // never had it.
        session_.presence().had_focus = true;
        session_.presence().focused = true;
        break;
    case SDL_WINDOWEVENT_LEAVE: window_.host_cursor_over_picture(false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // What is held when the window loses the keyboard is let go: the
        // game never sees a button stuck down.
        session_.presence().focused = false;
        buttons_changed(0);
        gamepads_.release_all();
        swallow_text_ = false;
        break;
    default: break;
    }
    // Reached from every case, so a case must end in break, not return, or the session would miss
    // the change.
    session_.presence_changed();
}
