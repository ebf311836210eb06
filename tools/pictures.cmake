# SPDX-License-Identifier: GPL-3.0-or-later
# lexarium-make-pictures draws the program's pictures. They are committed, so the build never
# runs it; after changing a picture run it by hand with the data folder as its argument:
#   lexarium-make-pictures <source>/data
add_executable(lexarium-make-pictures ${CMAKE_CURRENT_LIST_DIR}/make-pictures.cpp)
target_link_libraries(lexarium-make-pictures PRIVATE Qt6::Gui)
