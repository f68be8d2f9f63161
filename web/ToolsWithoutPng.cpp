// The tools in the page have no PNG writer (the desktop's is libpng, which the browser build does
// without): a picture or a PNG plot is refused as one that could not be made. The page offers
// the plot as SVG.
#include "platform/IndexedPng.h"

std::string indexedPngBytes(const uint8_t*, int, int) { return ""; }
