# Helpers that collect a target's sources from its folder, so adding a file
# needs no edit of a list. Only the top level of each folder is taken; a
# sub-folder belongs to its own CMakeLists.txt (tests/ to the target's tests).

# One interface target carries the compile settings of every target.
add_library(sorami_settings INTERFACE)
target_compile_features(sorami_settings INTERFACE cxx_std_20)
target_compile_options(sorami_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(SORAMI_WERROR)
  target_compile_options(sorami_settings INTERFACE -Werror)
endif()
target_compile_definitions(sorami_settings INTERFACE SORAMI_VERSION="${PROJECT_VERSION}")
# The program's own code (its libraries, the program, the plug-in, the test
# support library) makes no QString of a plain char literal behind its back:
# a text is u"..."_s, bytes that are data say how they are decoded.
add_library(sorami_no_ascii_casts INTERFACE)
target_compile_definitions(sorami_no_ascii_casts INTERFACE QT_NO_CAST_FROM_ASCII)
if(SORAMI_SANITIZE)
  string(REPLACE ";" "," _san "${SORAMI_SANITIZE}")
  target_compile_options(sorami_settings INTERFACE -fsanitize=${_san} -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  target_link_options(sorami_settings INTERFACE -fsanitize=${_san})
endif()

# The test programs that need no display (label "nongui" in CTest); the
# sanitizer run in CI builds and runs only these.
if(SORAMI_BUILD_TESTS)
  add_custom_target(sorami_nongui_tests)
endif()

function(_sorami_collect out dir)
  file(GLOB f CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.qrc ${dir}/*.inc)
  set(${out} ${f} PARENT_SCOPE)
endfunction()

# sorami_library(name STATIC|SHARED [SUBDIRS d...] [EXCLUDE f...] LINKS l...)
# A library of the current folder (and the named sub-folders of it).
function(sorami_library name kind)
  cmake_parse_arguments(A "" "" "SUBDIRS;EXCLUDE;LINKS" ${ARGN})
  _sorami_collect(src ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(d IN LISTS A_SUBDIRS)
    _sorami_collect(more ${CMAKE_CURRENT_SOURCE_DIR}/${d})
    list(APPEND src ${more})
  endforeach()
  foreach(e IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM src ${CMAKE_CURRENT_SOURCE_DIR}/${e})
  endforeach()
  if(NOT src)
    # An empty home: the target exists so that others can name it.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp "// empty\n")
    set(src ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
  endif()
  add_library(${name} ${kind} ${src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE sorami_settings sorami_no_ascii_casts)
endfunction()

# sorami_add_sources(name [SUBDIRS d...]): the current folder's files join a
# library named in another folder (sorami_core spans core/, platform/ and
# calendar/).
function(sorami_add_sources name)
  cmake_parse_arguments(A "" "" "SUBDIRS" ${ARGN})
  _sorami_collect(src ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(d IN LISTS A_SUBDIRS)
    _sorami_collect(more ${CMAKE_CURRENT_SOURCE_DIR}/${d})
    list(APPEND src ${more})
  endforeach()
  target_sources(${name} PRIVATE ${src})
endfunction()

# sorami_tests(name [GUI] [DIRS d...] LINKS l...): one GoogleTest executable
# per library target, from the tests/ folders named (relative to the current
# folder; default tests). Every test case runs in a fresh home of its own.
# Calling it again for an existing name adds that folder's tests.
function(sorami_tests name)
  if(NOT SORAMI_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "" "DIRS;LINKS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS tests)
  endif()
  set(src)
  foreach(d IN LISTS A_DIRS)
    file(GLOB f CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND src ${f})
  endforeach()
  if(NOT src)
    return()
  endif()
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${src})
    if(A_LINKS)
      target_link_libraries(${name} PRIVATE ${A_LINKS})
    endif()
    return()
  endif()
  add_executable(${name} ${src})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE sorami_gui_test_main ${A_LINKS} sorami_settings)
    set(label gui)
  else()
    target_link_libraries(${name} PRIVATE sorami_test_main ${A_LINKS} sorami_settings)
    set(label nongui)
    add_dependencies(sorami_nongui_tests ${name})
  endif()
  target_compile_definitions(${name} PRIVATE
    SORAMI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SORAMI_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${label})
endfunction()

# sorami_window_manager_test(name target filter [screen]): runs the
# GoogleTest cases of target that match filter once more on an X server
# (Xvfb, its screen 1280x1024x24 unless given) with a real window manager,
# where window frames are drawn and placed as on a desktop.
function(sorami_window_manager_test name target filter)
  if(NOT SORAMI_BUILD_TESTS)
    return()
  endif()
  set(screen 1280x1024x24)
  if(ARGC GREATER 3)
    set(screen ${ARGV3})
  endif()
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 ${screen}"
      ${PROJECT_SOURCE_DIR}/scripts/with-window-manager.sh $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS gui)
endfunction()
