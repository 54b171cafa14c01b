# corvaxil_embed(<library> <symbol> <file> [<symbol> <file> ...])
# Builds a static library holding each file as a read-only byte array with
# the symbols corvaxil_<symbol> and corvaxil_<symbol>_end.
function(corvaxil_embed library)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${library}.S")
  set(text "\t.section .rodata\n")
  set(depends "")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args symbol file)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    string(APPEND text
      "\t.global corvaxil_${symbol}\n\t.global corvaxil_${symbol}_end\n"
      "\t.balign 16\ncorvaxil_${symbol}:\n\t.incbin \"${path}\"\ncorvaxil_${symbol}_end:\n")
    list(APPEND depends "${path}")
  endwhile()
  string(APPEND text "\t.section .note.GNU-stack,\"\",@progbits\n")
  file(WRITE "${asm}.in" "${text}")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${depends}")
  add_library(${library} STATIC "${asm}")
endfunction()
