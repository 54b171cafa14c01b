# The wall between the show (src/app, music, gfx, scenes, assets) with the
# emulated PC (src/pc) and the picture code (src/picture) and everything
# outside them: SDL, POSIX, the C
# library's files, clocks, threads and signals. This file is the one list of
# what those layers may use, and corvaxil_boundary() makes the build of each
# of their libraries fail on a breach, naming the file:
#
# - before a library is compiled, every file of its folders is read for its
#   includes: only the standard headers listed here, and our own headers of
#   the layers it stands on;
# - once it is archived, its objects may call outside themselves only what
#   the libraries below it define, the C++ runtime and standard library, and
#   the C functions listed here. This catches what the includes do not show:
#   a system call declared by hand, or a C library call reached through an
#   allowed header that includes the C one (<string> brings in fopen).
#
# A declaration that is never called leaves nothing in the objects and
# reaches nothing; it is stopped at its first call.

# The C++ standard library headers that touch nothing outside the program:
# not its threads, files, streams on the terminal, clocks, signals, locales
# or the system's randomness.
set(CORVAXIL_BOUNDARY_HEADERS
  algorithm any array atomic bit bitset charconv compare complex concepts coroutine deque exception
  format forward_list functional initializer_list iterator limits list map memory memory_resource new
  numbers numeric optional queue ranges ratio scoped_allocator set source_location span stack stdexcept
  string string_view system_error tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits cmath cstdarg cstddef cstdint cstdlib cstring
  cuchar cwchar cwctype
  # and the compiler's vector intrinsics
  immintrin.h wasm_simd128.h)

# The C library functions their objects may call: memory and strings, and
# the end of a program that found itself broken.
set(CORVAXIL_BOUNDARY_C_FUNCTIONS memchr memcmp memcpy memmove memset strlen abort)

# What the compiler itself calls or names, as regular expressions: the C++
# standard library (std::, and the mangling's short names for its
# allocator, strings and streams) and runtime (new and delete, exceptions,
# RTTI, guarded statics), the stack protector, the libgcc arithmetic
# helpers and its record of the processor's features, and the sanitizers'
# instrumentation.
set(CORVAXIL_BOUNDARY_RUNTIME
  "^_Z(N|NK|TV|TI|TS|TVN|TIN|TSN)?S[tabsiod]"
  "^_ZT[VIS]N10__cxxabiv1"
  "^_Z(nw|na|dl|da)"
  "^__cxa_" "^__gxx_personality_v0$" "^_Unwind_" "^__dynamic_cast$"
  "^__stack_chk_fail$" "^_GLOBAL_OFFSET_TABLE_$" "^__dso_handle$"
  "^__[a-z]+[dst]i[234]$" "^__cpu_(model|indicator_init)$"
  "^__(asan|ubsan|tsan|msan|lsan|sanitizer|sancov)_")

set(CORVAXIL_BOUNDARY_CHECK ${CMAKE_CURRENT_LIST_DIR}/boundary_check.cmake)

# corvaxil_boundary(<library> LAYERS <folders...> SEES <folders...> [USES <libraries...>])
# Puts <library>, built from the given folders under the current source
# folder, behind the wall: its files may include our headers of the SEES
# folders, and its objects may call what the USES libraries define.
function(corvaxil_boundary library)
  cmake_parse_arguments(B "" "" "LAYERS;SEES;USES" ${ARGN})
  set(files "")
  foreach(layer IN LISTS B_LAYERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*")
    list(APPEND files ${found})
  endforeach()
  string(REPLACE ";" "," layers "${B_LAYERS}")
  string(REPLACE ";" "," sees "${B_SEES}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${library}.includes")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DCHECK=includes "-DROOT=${CMAKE_CURRENT_SOURCE_DIR}" "-DLAYERS=${layers}"
            "-DSEES=${sees}" "-DSTAMP=${stamp}" -P ${CORVAXIL_BOUNDARY_CHECK}
    DEPENDS ${files} ${CMAKE_CURRENT_FUNCTION_LIST_FILE} ${CORVAXIL_BOUNDARY_CHECK}
    COMMENT "Checking the includes of ${library} against the wall"
    VERBATIM)
  add_custom_target(${library}_includes DEPENDS "${stamp}")
  add_dependencies(${library} ${library}_includes)

  # Symbols are read from ELF objects; the page's and Windows' builds rely
  # on the Linux build for this half.
  if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    return()
  endif()
  set(uses "")
  foreach(used IN LISTS B_USES)
    list(APPEND uses "$<TARGET_FILE:${used}>")
  endforeach()
  add_custom_command(TARGET ${library} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DCHECK=symbols "-DNM=${CMAKE_NM}" "-DLIBRARY=$<TARGET_FILE:${library}>"
            "-DUSES=$<JOIN:${uses},$<COMMA>>" -P ${CORVAXIL_BOUNDARY_CHECK}
    VERBATIM)
endfunction()
