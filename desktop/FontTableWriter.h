// The font table's source file, as zmatch-font-table writes it for the builds without FreeType
// (fonttable/FontTable.h).
#pragma once

#include <string>
#include <vector>

// Writes the table's source to `output` (beside it first, then renamed): the glyphs of the font
// file for each option string ("t'helv'h12w7b"), one size each. Answers "" or the problem.
std::string writeFontTable(const std::string& fontFile, const std::vector<std::string>& selections,
                           const std::string& output);
