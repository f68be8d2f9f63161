// The 640x480 16-colour surface every screen draws on, and the vector fonts.
// Coordinates are screen pixels, origin top left, y downwards; rectangles are given by two
// inclusive corners. Everything is clipped to the screen.
#pragma once

#include <cstdint>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The framebuffer: one palette index (0..15) per pixel, row by row.
const uint8_t* framebuffer();
int getPixel(int x, int y);       // -1 outside the screen
void putPixel(int x, int y, int colour);
// Bumped by every call that may change pixels, so a window knows when to present.
uint64_t framebufferGeneration();

// Modes. "Query adapter" asks whether a window can be opened on a real display.
bool queryAdapter();
void setGraphicsMode();     // opens the window if needed, clears the screen, origin (0, 0)
void restoreStartupMode();  // closes the window: back to the console
bool inGraphicsMode();
void clearScreen();
// The window's title: the program's name, or what the user must know about the design (the
// screens never change it). Kept for a window opened later.
void setWindowTitle(const char* title);

// Drawing state.
void setColour(int colour);  // above 15 is taken as 15
int getColour();
void setLineStyle(uint16_t mask);  // 0xFFFF solid, 0x8888 dotted
void moveTo(int x, int y);
void lineTo(int x, int y);         // from the current position; the position moves to (x, y)
int currentX();
int currentY();

// Primitives, in the current colour.
void drawLine(int x1, int y1, int x2, int y2);
void drawRectangle(bool filled, int x1, int y1, int x2, int y2);
void drawEllipse(bool filled, int x1, int y1, int x2, int y2);
// Arc of the ellipse in the box, counter-clockwise on screen from the ray through the start
// point to the ray through the end point, rays from the box centre.
void drawArc(int x1, int y1, int x2, int y2, int xStart, int yStart, int xEnd, int yEnd);
// Fills with the current colour from the seed up to pixels of the boundary colour.
void floodFill(int x, int y, int boundaryColour);

// Vector fonts, from the glyph source in use (platform/FontGlyphs.h). The desktop's registers
// every file that matches the pattern in the first folder that has one: the current directory,
// beside the executable, the installed data folder (fontFolders()); answers how many were
// registered.
int registerFonts(const char* pattern);
void unregisterFonts();
// Option strings such as "t'helv'h12w7b": h cell height, w character width, b best fit.
void selectFont(const char* options);
void drawText(const char* text);  // at the current position (top left); the position moves on
void drawTextAt(int x, int y, const char* text);
int textWidth(const char* text);  // in the current font; 0 when no font is registered
// Tests watch what reaches the screen as text: called with every text drawn, in a vector font
// or in the mini-font.
extern void (*textDrawnWatch)(const char* text);
