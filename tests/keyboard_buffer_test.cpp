/*
 * Checks the order in which queued keys are read back as codes, and that a full buffer refuses new
 * keys. An extended key takes two reads, zero and then its scan code; a plain key takes one.
 */
#include <gtest/gtest.h>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/keyboard_buffer.h"

TEST(KeyboardBuffer, ExtendedKeyReadsAsZeroThenScanCode) {
    KeyboardBuffer keys;
    keys.push_extended(scan_up);
    keys.push_key('a');
    EXPECT_EQ(keys.codes(), (std::vector<std::uint8_t>{0, scan_up, 'a'}));
    ASSERT_TRUE(keys.waiting());
    EXPECT_EQ(keys.take(), 0);
    // The scan code still counts as waiting.
    ASSERT_TRUE(keys.waiting());
    EXPECT_EQ(keys.codes(), (std::vector<std::uint8_t>{scan_up, 'a'}));
    EXPECT_EQ(keys.take(), scan_up);
    EXPECT_EQ(keys.take(), 'a');
    EXPECT_FALSE(keys.waiting());
}

TEST(KeyboardBuffer, FullBufferDropsNewKeysNotOldOnes) {
    KeyboardBuffer keys;
    for (int i = 0; i < KeyboardBuffer::capacity; ++i) EXPECT_TRUE(keys.push_key(static_cast<std::uint8_t>('a' + i)));
    EXPECT_FALSE(keys.push_key('z'));
    EXPECT_FALSE(keys.push_extended(scan_down));
    EXPECT_EQ(keys.take(), 'a');
    // Reading one makes room for one more.
    EXPECT_TRUE(keys.push_extended(scan_down));
    const auto codes = keys.codes();
    // The capacity counts keys, not codes: after one take, capacity - 1 plain keys remain, and the
    // extended key adds two codes, which makes capacity + 1.
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(KeyboardBuffer::capacity + 1));
    EXPECT_EQ(codes.front(), 'b');
    EXPECT_EQ(codes[codes.size() - 2], 0);
    EXPECT_EQ(codes.back(), scan_down);
}
