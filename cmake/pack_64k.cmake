# cmake -DPROGRAM=<linked program> -DOUTPUT=<file> -DSTRIP=<strip> -DLIMIT=<bytes> -P pack_64k.cmake
# Strips the program, packs it with xz's LZMA and puts the shell head of
# 64k_head.sh before it: the head unpacks the rest of its own file into a
# temporary file and runs that in its place. Fails, leaving no OUTPUT, when
# the whole is larger than LIMIT.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(stripped "${folder}/corvaxil-64k-stripped")
set(packed "${folder}/corvaxil-64k.xz")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${STRIP}" --strip-all -R .comment -o "${stripped}" "${PROGRAM}" COMMAND_ERROR_IS_FATAL ANY)
# The x86 filter turns calls' relative addresses into absolute ones, which repeat.
execute_process(COMMAND xz --format=xz --check=none --x86 --lzma2=preset=9e --stdout "${stripped}"
  OUTPUT_FILE "${packed}" COMMAND_ERROR_IS_FATAL ANY)

# The head's own length gives where the packed program starts in the file.
file(READ "${CMAKE_CURRENT_LIST_DIR}/64k_head.sh" template)
set(start 1)
foreach(pass RANGE 2)
  string(REPLACE "@START@" "${start}" head "${template}")
  string(LENGTH "${head}" length)
  math(EXPR start "${length} + 1")
endforeach()
string(REPLACE "@START@" "${start}" head "${template}")
file(WRITE "${folder}/corvaxil-64k-head.sh" "${head}")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${folder}/corvaxil-64k-head.sh" "${packed}"
  OUTPUT_FILE "${OUTPUT}.part" COMMAND_ERROR_IS_FATAL ANY)
file(SIZE "${OUTPUT}.part" size)
if(size GREATER LIMIT)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "corvaxil-64k is ${size} bytes, over its limit of ${LIMIT}")
endif()
file(CHMOD "${OUTPUT}.part" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
message(STATUS "corvaxil-64k: ${size} bytes of ${LIMIT}")
