# The transliteration module is compiled in: this program does not carry the
# catalog library.
tralato_program(cyrtoroman SOURCES ${CMAKE_CURRENT_LIST_DIR}/cyrtoroman.cc
                ${CMAKE_SOURCE_DIR}/src/common/filter-sr-latin.cc LIBS tralatolib moro)
