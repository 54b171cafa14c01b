# corvaxil_embed(<library> <symbol> <file> [<symbol> <file> ...])
# Builds a static library holding each file as a read-only byte array with
# the symbols corvaxil_<symbol> and corvaxil_<symbol>_end. Each file gets a
# section of its own and sized symbols, the form both the ELF and the
# WebAssembly assemblers take; only the section's flags differ.
function(corvaxil_embed library)
  if(EMSCRIPTEN)
    set(flags "\"\",@")
    set(tail "")
  else()
    set(flags "\"a\",@progbits")
    set(tail "\t.section .note.GNU-stack,\"\",@progbits\n")
  endif()
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${library}.S")
  set(text "")
  set(depends "")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args symbol file)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    set(start "corvaxil_${symbol}")
    set(end "corvaxil_${symbol}_end")
    string(APPEND text
      "\t.section .rodata.${start},${flags}\n\t.global ${start}\n\t.global ${end}\n\t.p2align 4\n"
      "${start}:\n\t.incbin \"${path}\"\n${end}:\n"
      "\t.size ${start}, ${end} - ${start}\n\t.size ${end}, 0\n")
    list(APPEND depends "${path}")
  endwhile()
  string(APPEND text "${tail}")
  file(WRITE "${asm}.in" "${text}")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${depends}")
  add_library(${library} STATIC "${asm}")
endfunction()
