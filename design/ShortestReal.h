// A double in the shortest decimal form that reads back to the same double, laid out as
// std::to_chars(first, last, value) lays it out: plain digits or an exponent, whichever is
// shorter (plain on a tie). Written here because not every standard library the program is
// built with has the floating-point to_chars.
#pragma once

#include <string>

std::string shortestRealText(double value);
// The same for a float, read back as a float (std::to_chars of a float).
std::string shortestFloatText(float value);
