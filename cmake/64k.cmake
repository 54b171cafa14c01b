# The 64K build's compiler and linker: every function and datum in a section
# of its own so the linker drops what nothing reaches, the whole program
# optimised at link time for size. Nothing else is built. Under emcmake it
# is the page in 64 KiB (host/browser).
if(NOT CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  message(FATAL_ERROR "the 64K build is a MinSizeRel build (-DCMAKE_BUILD_TYPE=MinSizeRel)")
endif()
add_compile_options(-Oz -ffunction-sections -fdata-sections -fvisibility=hidden -fno-rtti)
if(EMSCRIPTEN)
  # The show's stop and seeks are exceptions thrown in the board's waits and
  # caught where the show is run (host/board/play.cpp). Only that file gets
  # landing pads: the page's exceptions go through JavaScript, which made
  # every frame that destroys something a call through it. Thrown, they pass
  # the frames between without running their destructors, which is sound as
  # long as nothing on the show's side of the board's waits owns memory or
  # holds a lock there (the scenes work in static state; the board's seek
  # lets go of its lock before it throws).
  # Full LTO of our own code (the system libraries come without LTO here).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-flto>)
  add_link_options(-Oz -flto)
  set(CORVAXIL_CATCHES_ALONE ON)
else()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  add_compile_options(-fno-asynchronous-unwind-tables)
  add_link_options(-Oz -Wl,--gc-sections -Wl,-z,noseparate-code -Wl,-O1 -Wl,--as-needed -Wl,--hash-style=gnu -Wl,-z,norelro -Wl,--build-id=none)
endif()
set(CORVAXIL_TESTS OFF CACHE BOOL "" FORCE)
set(CORVAXIL_TOOLS OFF CACHE BOOL "" FORCE)
