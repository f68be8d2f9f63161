// Numbers as the readouts and the listing show them: a sign column, a fixed count of
// decimals and always a point.
#pragma once

// The text lives in one static 11-byte buffer that every call overwrites; copy a result
// before the next call if both are needed. Magnitudes below 0.001 show as zero.
// A number that needs more than 10 characters (and NaN or an infinity) shows as its sign
// column followed by nine '*'.
const char* formatFixed(double value, int decimals);
