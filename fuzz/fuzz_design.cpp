// Feeds arbitrary bytes to the design reader. A design it accepts must write back to a text
// that reads again to the same design: the autosave may never write what it cannot read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "design/DesignFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DesignReading read = readDesign(text);
    if (!read.ok) {
        if (read.line < 1 || read.problem.empty()) __builtin_trap();  // a refusal must say where and why
        return 0;
    }
    const std::string written = writeDesign(read.design);
    const DesignReading again = readDesign(written);
    if (!again.ok || writeDesign(again.design) != written) __builtin_trap();
    return 0;
}
