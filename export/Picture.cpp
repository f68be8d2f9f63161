// The screens as pictures: drawn by the program's own code into the framebuffer through the
// scripted backend, with the glyphs of the font table, so no window, no display and no font file
// are needed; the text has the pixels that the window's FreeType glyphs have.
#include <memory>
#include <vector>

#include "app/DesignSession.h"
#include "app/MainLoop.h"
#include "chart/Overlays.h"
#include "editor/CircuitEditor.h"
#include "export/Picture.h"
#include "fonttable/FontTable.h"
#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/IndexedPng.h"
#include "platform/ScriptedBackend.h"
#include "readouts/Readouts.h"
#include "ui/Pointer.h"

std::string drawPicture(const Design& design, PictureScreen screen) {
    if (screen == PictureScreen::Tuning && design.elementCount == 0)
        return "the design has no elements: zmatch opens it on the impedance entry screen";
    // The program's start-up, with a backend that has no window: an adapter, a pointer, fonts.
    installBackend(std::make_unique<ScriptedBackend>(Script{}));
    queryAdapter();
    startPointer();
    useGlyphSource(tableGlyphSource());
    unregisterFonts();
    registerFonts("*.FON");
    const MainScreenState opened = applyDesign(design);
    if (screen == PictureScreen::Editor) {
        drawEditorEntry();
        return "";
    }
    // As runProgram opens it, then the first pass of its loop draws the traces.
    MainScreenState s = opened;
    graphCycle = 0;
    drawOpenedDesign(s, opened);
    drawTraces(s.connectNodes, s.connectFreqs, s.lastNodeOnly, s.frequencyIndex);
    return "";
}

std::string framebufferPng(int scale) {
    if (scale < 1 || scale > MaxPictureScale) return "";
    const uint8_t* screen = framebuffer();
    const int width = ScreenWidth * scale, height = ScreenHeight * scale;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = screen[(y / scale) * ScreenWidth + x / scale];
    return indexedPngBytes(pixels.data(), width, height);
}
