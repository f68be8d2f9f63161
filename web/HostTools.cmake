# The browser build's native helpers: the same project built for the build machine, of which
# only the font table generator, the font file, the sample device library and the icon drawer
# are needed.
include(ExternalProject)
set(ZMATCH_HOST_DIR ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(zm_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${ZMATCH_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZMATCH_TESTS=OFF -DCMAKE_CXX_COMPILER=c++
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${ZMATCH_HOST_DIR} --target zmatch-font-table zm_device_library make_icon
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${ZMATCH_HOST_DIR}/tools/zmatch-font-table ${ZMATCH_HOST_DIR}/run/devfile.asc
                   ${ZMATCH_HOST_DIR}/run/datafile.bin ${ZMATCH_HOST_DIR}/packaging/make_icon)

# The font table it renders (see platform/CMakeLists.txt).
set(ZMATCH_FONT_TABLE ${CMAKE_BINARY_DIR}/FontTableData.cpp)
set(ZMATCH_FONT_TABLE_TOOL ${ZMATCH_HOST_DIR}/tools/zmatch-font-table)

# Every file of the browser build is built with C++ exceptions: the program ends by throwing.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# TOML++ from the system's headers, compiled into the program (header-only): Debian's package
# is a library for the build machine. Its folder alone is put on the include path, through a
# link, so the compiler's own C library headers stay first.
set(toml_include ${CMAKE_BINARY_DIR}/tomlplusplus/include)
file(MAKE_DIRECTORY ${toml_include})
file(CREATE_LINK /usr/include/toml++ ${toml_include}/toml++ SYMBOLIC)
file(WRITE ${CMAKE_BINARY_DIR}/tomlplusplus/tomlplusplusConfig.cmake "
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${toml_include}
  INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)
")
set(tomlplusplus_DIR ${CMAKE_BINARY_DIR}/tomlplusplus)

# {fmt} the same way, for the shortest text of numbers (model/ShortestReal.cpp).
set(fmt_include ${CMAKE_BINARY_DIR}/fmt/include)
file(MAKE_DIRECTORY ${fmt_include})
file(CREATE_LINK /usr/include/fmt ${fmt_include}/fmt SYMBOLIC)
file(WRITE ${CMAKE_BINARY_DIR}/fmt/fmtConfig.cmake "
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
set_target_properties(fmt::fmt-header-only PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${fmt_include}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
")
set(fmt_DIR ${CMAKE_BINARY_DIR}/fmt)
