// Reals as text, the same in every build of the program and its tools.
//
// Written: a double in the fewest correctly rounded significant digits that read back to the
// same double, laid out as std::to_chars(first, last, value) lays it out: plain digits or an
// exponent, whichever is shorter (plain on a tie). The digits are {fmt}'s shortest (Dragonbox),
// the same in the desktop's and the browser's builds, whose standard library has no
// floating-point to_chars; they are to_chars' digits too, except at a few powers of two, where
// the shortest digits are not the correctly rounded ones and the correctly rounded are written.
//
// Read: a whole text as one finite decimal number, as std::from_chars reads it (no leading
// blank, '+' or hexadecimal form), or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string shortestRealText(double value);
// The same for a float, read back as a float (std::to_chars of a float).
std::string shortestFloatText(float value);

// The number that is the whole of `text`, when it is finite: by std::from_chars where the
// standard library has it for doubles, otherwise (the browser's) by wholeNumberByStrtod, which
// reads the same texts to the same numbers.
std::optional<double> wholeNumber(std::string_view text);
std::optional<double> wholeNumberByStrtod(std::string_view text);
