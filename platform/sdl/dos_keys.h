#pragma once
// Host keys as DOS console input gives them: an ordinary key is its
// character code, an extended key is 0 followed by its scan code.

#include <SDL.h>

#include <cstdint>
#include <optional>

struct DosKey {
    std::uint8_t code = 0;
    bool extended = false;
    bool operator==(const DosKey&) const = default;
};

// A key going down (or repeating). Printable characters come from text
// input instead, so a letter gives nothing here unless Ctrl or Alt is held.
std::optional<DosKey> dos_key_for(const SDL_Keysym& key);

// One byte of typed text: its character code when it is printable ASCII.
std::optional<DosKey> dos_key_for_text_byte(unsigned char byte);
