/*
 * Checks that pcKeyFor turns an SDL keycode and the NumLock state into PC-style codes: one code
 * for a plain key, 0 then a scan code for an extended key, and none where the key arrives as typed
 * text.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop/KeyTable.h"
#include "platform/Input.h"

TEST(KeyTable, GivesThePcCodes) {
    // Only the first count entries of first and second are compared; the rest are zero fillers.
    struct Case {
        int keycode;
        bool numLock;
        int count;
        int first;
        int second;
    };
    // clang-format off
    const Case cases[] = {
        {SDLK_ESCAPE, false, 1, 27, 0},
        {SDLK_KP_ENTER, true, 1, 13, 0},
        {SDLK_BACKSPACE, false, 1, 8, 0},
        {SDLK_DOWN, false, 2, 0, ScanDown},
        {SDLK_DELETE, true, 2, 0, ScanDel},
        {SDLK_F10, false, 2, 0, ScanF10},
        {SDLK_KP_9, false, 2, 0, ScanPgUp},  // keypad as cursor block
        {SDLK_KP_9, true, 0, 0, 0},          // the digit comes as typed text
        {SDLK_a, false, 0, 0, 0},            // so does every character
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.keycode));
        const PcKey key = pcKeyFor(c.keycode, c.numLock);
        // ASSERT ends the case on a wrong count, so codes beyond it are never read.
        ASSERT_EQ(key.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(key.codes[0], c.first);
        }
        if (c.count > 1) {
            EXPECT_EQ(key.codes[1], c.second);
        }
    }
}
