# Configures the planted layers of this folder in BUILD and builds their link probes: the
# geometry stand-in's must link, the kernel stand-in's (an upward call) must not.
#
#   cmake -DBUILD=<dir> -DGENERATOR=<generator> -DCXX=<compiler> -P tests/layering/links/BuildPlanted.cmake
#
# Fails with "planted_kernel_probe does not link" after the linker's own message when the
# check works.

cmake_minimum_required(VERSION 3.25)

if(NOT BUILD)
  message(FATAL_ERROR "BuildPlanted: pass -DBUILD=<build folder>")
endif()
set(generator "")
if(GENERATOR)
  set(generator -G "${GENERATOR}")
endif()
set(compiler "")
if(CXX)
  set(compiler -DCMAKE_CXX_COMPILER=${CXX})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${BUILD} ${generator} ${compiler}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "the planted project does not configure:\n${out}")
endif()
foreach(probe IN ITEMS planted_geometry_probe planted_kernel_probe)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${probe}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc)
    message(STATUS "${out}")
    message(FATAL_ERROR "${probe} does not link")
  endif()
  message(STATUS "${probe} links")
endforeach()
