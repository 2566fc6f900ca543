tralato_program(pocompile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pocompile.cc ${CMAKE_CURRENT_LIST_DIR}/write-mo.cc
          ${CMAKE_CURRENT_LIST_DIR}/lean-catalog.cc
          ${CMAKE_CURRENT_LIST_DIR}/write-tcl.cc ${CMAKE_CURRENT_LIST_DIR}/write-qt.cc
          ${CMAKE_CURRENT_LIST_DIR}/write-desktop.cc
          ${CMAKE_CURRENT_LIST_DIR}/hash-string.cc ${CMAKE_CURRENT_LIST_DIR}/write-java.cc
          ${CMAKE_CURRENT_LIST_DIR}/plural-exp-print.cc
          ${CMAKE_CURRENT_LIST_DIR}/write-csharp.cc ${CMAKE_CURRENT_LIST_DIR}/write-resources.cc
  LIBS tralato_common)
