// The PC key codes for the keys that type no character: ESC, ENTER, backspace, and the
// extended keys (0, then the scan code). Typed characters come from text input instead.
#pragma once

struct PcKey {
    int count = 0;  // 0: the key gives no code of its own
    int codes[2] = {0, 0};
};

// `keycode` is an SDL keycode; with NumLock off the keypad acts as the cursor block.
PcKey pcKeyFor(int keycode, bool numLock);
