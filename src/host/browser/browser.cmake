# The page: the show built to WebAssembly with the browser host, and the
# page's own files beside it in <build>/web, a folder to serve as it is.
set(page_source ${CMAKE_CURRENT_LIST_DIR})
set(page_folder ${PROJECT_BINARY_DIR}/web)

add_executable(corvaxil host/browser_main.cpp host/browser_page_js.cpp)
target_link_libraries(corvaxil PRIVATE corvaxil_host_base corvaxil_show)
set_target_properties(corvaxil PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_folder})
# The show's waits suspend to the page's event loop and resume (asyncify);
# no file system, no ports, the default 16 MiB heap.
target_link_options(corvaxil PRIVATE
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=[corvaxil_page_wait]" -sASYNCIFY_STACK_SIZE=65536
  -sFILESYSTEM=0 -sENVIRONMENT=web "--js-library=${page_source}/library.js")
set_property(TARGET corvaxil APPEND PROPERTY LINK_DEPENDS ${page_source}/library.js)

foreach(file index.html page.js sound.js)
  configure_file(${page_source}/${file} ${page_folder}/${file} COPYONLY)
endforeach()
