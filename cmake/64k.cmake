# The 64K build's compiler and linker: every function and datum in a section
# of its own so the linker drops what nothing reaches, the whole program
# optimised at link time for size. Nothing else is built.
if(NOT CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  message(FATAL_ERROR "the 64K build is a MinSizeRel build (-DCMAKE_BUILD_TYPE=MinSizeRel)")
endif()
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
add_compile_options(-Oz -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -fvisibility=hidden -fno-rtti)
add_link_options(-Oz -Wl,--gc-sections -Wl,-z,noseparate-code -Wl,-O1 -Wl,--as-needed -Wl,--hash-style=gnu -Wl,-z,norelro -Wl,--build-id=none)
set(CORVAXIL_TESTS OFF CACHE BOOL "" FORCE)
set(CORVAXIL_TOOLS OFF CACHE BOOL "" FORCE)
