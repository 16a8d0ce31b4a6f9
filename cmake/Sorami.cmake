# Helpers that collect a target's sources from its folders, so adding a file
# needs no edit here. Only the top level of each folder is taken; sub-folders
# (tests/, date/, autocomp/) belong to targets of their own.

function(_sorami_collect out)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE" ${ARGN})
  set(files)
  foreach(d IN LISTS A_DIRS)
    file(GLOB f CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c
      ${CMAKE_SOURCE_DIR}/${d}/*.h ${CMAKE_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND files ${f})
  endforeach()
  foreach(e IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM files ${CMAKE_SOURCE_DIR}/${e})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# sorami_library(name STATIC|SHARED DIRS d... [EXCLUDE f...] LINKS l...)
function(sorami_library name kind)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
  _sorami_collect(src DIRS ${A_DIRS} EXCLUDE ${A_EXCLUDE})
  if(NOT src)
    file(WRITE ${CMAKE_BINARY_DIR}/empty_${name}.cpp "// empty\n")
    set(src ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
  endif()
  add_library(${name} ${kind} ${src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
endfunction()

# sorami_tests(name [GUI] DIRS d... LINKS l...): one GoogleTest executable
# for a library target; every test case runs in a fresh home of its own.
function(sorami_tests name)
  cmake_parse_arguments(A "GUI" "" "DIRS;LINKS" ${ARGN})
  set(src)
  foreach(d IN LISTS A_DIRS)
    file(GLOB f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h
      ${CMAKE_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND src ${f})
  endforeach()
  if(NOT src)
    return()
  endif()
  add_executable(${name} ${src})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE sorami_gui_test_main ${A_LINKS})
  else()
    target_link_libraries(${name} PRIVATE sorami_test_main ${A_LINKS})
  endif()
  target_compile_definitions(${name} PRIVATE
    SORAMI_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SORAMI_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
