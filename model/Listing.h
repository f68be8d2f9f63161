// The circuit listing's text: one entry per element, its placement word, kind and values, as
// the program prints it and the export tool's tables quote it.
#pragma once

#include <string>
#include <string_view>

#include "model/Circuit.h"

// The placement words the program's main loop sets before anything is printed.
constexpr const char* SeriesWord = "SERIES ";
constexpr const char* ShuntWord = "SHUNT ";

// The entry of one element, each line ending in line feed then carriage return. Plain series and
// plain shunt elements begin with `seriesWord` or `shuntWord`; an unknown kind is its prefix
// alone.
std::string listingText(const Element& e, std::string_view seriesWord, std::string_view shuntWord);

// The same entry with every value written out whole, however wide ("123456789012.000" where the
// listing's fixed width shows asterisks), for a reader that speaks it.
std::string spokenListingText(const Element& e, std::string_view seriesWord, std::string_view shuntWord);
