// zmatch-font-table: renders the vector font's glyphs, at every size the screens select, into a
// source file for the browser build, which has no FreeType and no font files of its own. The
// glyphs come from the renderer the desktop draws with, so that text has the same pixels.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/FontTableWriter.h"
#include "ui/Theme.h"

namespace {

constexpr const char* ToolName = "zmatch-font-table";
enum ExitStatus : int { Done = 0, Refused = 1, BadUsage = 2 };

constexpr const char* Usage = "usage: zmatch-font-table FONT OUTPUT.cpp";

void printHelp() {
    std::cout << Usage << "\n\n"
              << "Renders FONT (a file FreeType reads, the one the desktop build installs as HELVB.FON)\n"
                 "at the screens' three sizes and writes the glyph table of the browser build to\n"
                 "OUTPUT.cpp.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return Done;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::cerr << ToolName << ": unknown option '" << argv[i] << "'\n" << Usage << "\n";
            return BadUsage;
        }
        operands.push_back(argv[i]);
    }
    if (operands.size() != 2) {
        std::cerr << Usage << "\n";
        return BadUsage;
    }
    // TextFont is also the size in force before the first selection.
    const std::string problem = writeFontTable(operands[0], {TextFont, NoticeFont, FieldFont}, operands[1]);
    if (!problem.empty()) {
        std::cerr << ToolName << ": " << problem << "\n";
        return Refused;
    }
    return Done;
}
