# The alias path: directories of locale.alias files, separated by ':'.
set(TRALATO_LOCALE_ALIAS_PATH "${TRALATO_LOCALEDIR}" CACHE STRING
    "Directories whose locale.alias files pocreate reads")
add_library(pocreate_core STATIC ${CMAKE_CURRENT_LIST_DIR}/fill-header.cc
            ${CMAKE_CURRENT_LIST_DIR}/localealias.cc)
target_compile_definitions(pocreate_core PRIVATE
                           LOCALE_ALIAS_PATH="${TRALATO_LOCALE_ALIAS_PATH}")
target_link_libraries(pocreate_core PUBLIC tralato_common)
tralato_program(pocreate SOURCES ${CMAKE_CURRENT_LIST_DIR}/pocreate.cc LIBS pocreate_core)
