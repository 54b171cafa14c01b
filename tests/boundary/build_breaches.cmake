# Builds the breaches project against the wall: the allowed library builds,
# and every breach stops its library's build with the breach named.
#
#   cmake -DSOURCE_DIR=<checkout> -DBUILD=<folder> -DGENERATOR=<g> -DCOMPILER=<c++> -P build_breaches.cmake

cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/breaches)
file(REMOVE_RECURSE "${BUILD}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${BUILD} -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}"
                        "-DCORVAXIL_SOURCE_DIR=${SOURCE_DIR}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the breaches project did not configure:\n${out}")
endif()

set(expected_allowed "")
set(expected_system_header "system_header.cpp:1: <unistd.h> is not a standard header")
set(expected_sdl_header "sdl_header.cpp:2: <SDL.h> is not a standard header")
set(expected_bare_declaration "bare_declaration.cpp.o uses getpid,")
set(expected_file_header "file_header.cpp:1: <cstdio> is not a standard header")
set(expected_file_call_through_string "file_call_through_string.cpp.o uses fopen,")
set(expected_host_header "host_header.cpp:2: \"host/stop.h\" is not one of our headers")
set(expected_thread_header "thread_header.cpp:1: <thread> is not a standard header")

set(faults "")
foreach(library allowed system_header sdl_header bare_declaration file_header file_call_through_string host_header
        thread_header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${library}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
  set(expected "${expected_${library}}")
  if(expected STREQUAL "")
    if(failed)
      list(APPEND faults "${library} did not build:\n${out}")
    endif()
  elseif(NOT failed)
    list(APPEND faults "${library} built, past its breach")
  else()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND faults "${library} stopped without naming its breach (${expected}):\n${out}")
    endif()
  endif()
endforeach()
if(faults)
  string(JOIN "\n" text ${faults})
  message(FATAL_ERROR "${text}")
endif()
