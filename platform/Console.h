// Standard output for the messages written once the window has closed, and one key from the
// terminal for the disk prompt.
#pragma once

#include <string>

void consoleWrite(const char* text);
int consoleReadKey();  // one character from standard input; -1 at its end

// For tests: console output is appended to *sink, and keys are taken from the front of *source
// (-1 once it is empty). nullptr goes back to standard output / standard input.
void captureConsole(std::string* sink);
void feedConsole(std::string* source);
