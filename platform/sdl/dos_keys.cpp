#include "platform/sdl/dos_keys.h"

#include <cstring>

#include "platform/pc/dos_key_codes.h"

namespace {

DosKey ordinary(int code) { return {static_cast<std::uint8_t>(code), false}; }
DosKey extended(int scan) { return {static_cast<std::uint8_t>(scan), true}; }

// Scan codes of the letter keys on the PC keyboard, which Alt+letter gives.
std::optional<DosKey> alt_letter(SDL_Keycode sym) {
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first_scan[] = {scan_alt_q, scan_alt_a, scan_alt_z};
    for (int r = 0; r < 3; ++r) {
        const char* at = std::strchr(rows[r], static_cast<int>(sym));
        if (at != nullptr && sym != 0) return extended(first_scan[r] + static_cast<int>(at - rows[r]));
    }
    if (sym >= SDLK_1 && sym <= SDLK_9) return extended(scan_alt_1 + (sym - SDLK_1));
    if (sym == SDLK_0) return extended(scan_alt_0);
    return std::nullopt;
}

// The grey keys and, with Num Lock off, the keypad's own copies of them.
std::optional<DosKey> cursor_key(SDL_Keycode sym, bool num_lock) {
    switch (sym) {
    case SDLK_UP: return extended(scan_up);
    case SDLK_LEFT: return extended(scan_left);
    case SDLK_RIGHT: return extended(scan_right);
    case SDLK_DOWN: return extended(scan_down);
    case SDLK_HOME: return extended(scan_home);
    case SDLK_END: return extended(scan_end);
    case SDLK_PAGEUP: return extended(scan_pgup);
    case SDLK_PAGEDOWN: return extended(scan_pgdn);
    case SDLK_INSERT: return extended(scan_ins);
    case SDLK_DELETE: return extended(scan_del);
    default: break;
    }
    if (num_lock) return std::nullopt;  // the keypad types digits, through text input
    switch (sym) {
    case SDLK_KP_8: return extended(scan_up);
    case SDLK_KP_4: return extended(scan_left);
    case SDLK_KP_6: return extended(scan_right);
    case SDLK_KP_2: return extended(scan_down);
    case SDLK_KP_7: return extended(scan_home);
    case SDLK_KP_1: return extended(scan_end);
    case SDLK_KP_9: return extended(scan_pgup);
    case SDLK_KP_3: return extended(scan_pgdn);
    case SDLK_KP_0: return extended(scan_ins);
    case SDLK_KP_PERIOD: return extended(scan_del);
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<DosKey> dos_key_for(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    // AltGr (right Alt, or Ctrl+Alt as Windows reports it) types characters
    // on many layouts: those come through text input.
    const bool alt_gr = (key.mod & KMOD_RALT) != 0 || (ctrl && alt);

    if (auto k = cursor_key(sym, (key.mod & KMOD_NUM) != 0)) return k;
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return extended(scan_f1 + (sym - SDLK_F1));
    if (sym == SDLK_F11) return extended(scan_f11);
    if (sym == SDLK_F12) return extended(scan_f12);

    switch (sym) {
    case SDLK_ESCAPE: return ordinary(key_esc);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ordinary(key_enter);
    case SDLK_TAB: return shift ? extended(scan_shift_tab) : ordinary(key_tab);
    case SDLK_BACKSPACE: return ordinary(key_backspace);
    default: break;
    }

    // Ctrl+letter is its control code (Ctrl+C is 3, an ordinary key here).
    if (alt_gr) return std::nullopt;
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return ordinary(1 + (sym - SDLK_a));
    if (alt) return alt_letter(sym);
    return std::nullopt;
}

std::optional<DosKey> dos_key_for_text_byte(unsigned char byte) {
    // Printable ASCII only; the bytes of any other character are skipped.
    if (byte >= 32 && byte <= 126) return ordinary(byte);
    return std::nullopt;
}
