// How much memory a piece of work holds at once: the bytes of every operator new not yet deleted.
// AllocationMeter.cpp replaces the global operator new and delete; a test program that measures
// links it (tests/CMakeLists.txt adds it to that program alone).
#pragma once

#include <cstddef>

namespace allocation {

// The bytes held now.
size_t liveBytes();

// Measures from its making: `peak()` is the most held at once since then, above what was held
// when it was made.
class PeakMeter {
   public:
    PeakMeter();
    size_t peak() const;

   private:
    size_t start_;
};

}  // namespace allocation
