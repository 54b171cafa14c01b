# corvaxil-64k made beside a plain build: the same sources configured as
# the 64K build (cmake/64k.cmake) in <build>/64k, built with every build of
# this one. The intro's tests find it at CORVAXIL_64K_PROGRAM.
include(ExternalProject)
set(CORVAXIL_64K_PROGRAM ${PROJECT_BINARY_DIR}/64k/corvaxil-64k)
ExternalProject_Add(corvaxil_64k
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/64k
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=MinSizeRel -DCORVAXIL_64K=ON
             -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target corvaxil_64k
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CORVAXIL_64K_PROGRAM}
  INSTALL_COMMAND ""
  STEP_TARGETS build)
