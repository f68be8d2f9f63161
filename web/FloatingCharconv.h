// The floating-point std::to_chars and std::from_chars for the browser build's standard library,
// which has them for integers only. The tools' code is compiled with this file included first
// (web/CMakeLists.txt), so that it is the same code as on the desktop. The text is the same:
// the shortest that reads back (design/ShortestReal.h); numbers are read as from_chars reads
// them, with no leading space, '+' or hexadecimal form.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "design/ShortestReal.h"

namespace std {

namespace zmatch_floating {
inline to_chars_result put(char* first, char* last, const std::string& text) {
    if (text.size() > size_t(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc()};
}
}  // namespace zmatch_floating

inline to_chars_result to_chars(char* first, char* last, double value) {
    return zmatch_floating::put(first, last, shortestRealText(value));
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return zmatch_floating::put(first, last, shortestFloatText(value));
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const string text(first, last);
    const char* start = text.c_str();
    const char* digits = start + (*start == '-');
    if (*digits == '\0' || *digits == '+' || std::strchr(" \t\n\v\f\r", *digits)) return {first, errc::invalid_argument};
    // "0x1p3" is 0 followed by other text.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = *start == '-' ? -0.0 : 0.0;
        return {first + (digits + 1 - start), errc()};
    }
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(start, &end);
    if (end == start) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - start), errc::result_out_of_range};
    value = read;
    return {first + (end - start), errc()};
}

}  // namespace std
