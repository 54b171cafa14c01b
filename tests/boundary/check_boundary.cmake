# The show (src/app, music, gfx, scenes, assets) and the emulated PC (src/pc)
# see nothing of SDL or the operating system: each of their files includes
# only C++ standard library headers and our own headers of the layers it
# stands on (the show: the show and the PC; the PC: itself). The parts of the
# standard library that reach the system (threads, files, signals, the wall
# clock) are kept out too: time is the machine's, and hosts own the rest.
#
#   cmake -DSOURCE_DIR=<checkout> -P check_boundary.cmake
# prints every breach as file:line and fails if there is one.

cmake_minimum_required(VERSION 3.25)

set(standard_headers
  algorithm any array atomic bit bitset charconv compare complex concepts coroutine deque exception
  execution format forward_list functional initializer_list iomanip ios iosfwd iostream istream
  iterator limits list locale map memory memory_resource new numbers numeric optional ostream queue
  random ranges ratio regex scoped_allocator set source_location span sstream stack stdexcept
  streambuf string string_view syncstream system_error tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp cstdarg cstddef
  cstdint cstdio cstdlib cstring cuchar cwchar cwctype)
set(system_headers
  thread mutex shared_mutex condition_variable future semaphore latch barrier stop_token
  filesystem fstream csignal chrono ctime)

set(show_layers app music gfx scenes assets)
set(seen_by_show ${show_layers} pc)
set(seen_by_pc pc)

set(breaches "")
foreach(layer IN LISTS show_layers ITEMS pc)
  if(layer STREQUAL "pc")
    set(allowed ${seen_by_pc})
  else()
    set(allowed ${seen_by_show})
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/${layer}/*")
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include")
        continue()
      endif()
      set(fault "")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        if(header IN_LIST system_headers)
          set(fault "<${header}> reaches the system")
        elseif(NOT header IN_LIST standard_headers)
          set(fault "<${header}> is not a C++ standard library header")
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([^/\"]+)/[^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(NOT CMAKE_MATCH_2 IN_LIST allowed OR NOT EXISTS "${SOURCE_DIR}/src/${header}")
          set(fault "\"${header}\" is not one of our headers that src/${layer} may use")
        endif()
      else()
        set(fault "an include this check cannot read")
      endif()
      if(fault)
        list(APPEND breaches "${file}:${number}: ${fault}")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(breach IN LISTS breaches)
  message("${breach}")
endforeach()
if(breaches)
  message(FATAL_ERROR "The show and the emulated PC may include only the C++ standard library and our own headers")
endif()
