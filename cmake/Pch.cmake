# Precompiled headers: the standard headers, the test framework and the public interfaces,
# which nearly every file includes, are parsed once instead of once per batch.

option(VEXA_PCH "Precompile the standard, test-framework and public headers" ON)

# ccache caches a compile that reads a precompiled header only with this sloppiness (CMake
# rebuilds the header itself whenever the definitions change).
if(VEXA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The standard headers that most of the library's sources include. Every layer's archive
# compiles with the same options, so one target precompiles them and the layers reuse it. The
# public headers are cheap to read and stay out: the platform library compiles them with its
# own definitions.
set(VEXA_PCH_LIBRARY_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <limits> <memory> <mutex> <new> <string> <type_traits> <utility> <vector>)
# What nearly every test includes: the test framework (its largest cost), the standard headers
# and the public interfaces.
set(VEXA_PCH_TEST_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional>
  <limits> <memory> <string> <thread> <utility> <vector> [["vexa/vexa.h"]])

if(VEXA_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/LayerHeaders.cpp
    CONTENT "// Precompiles the standard headers that every layer's archive reuses.\n")
  add_library(vexa_layer_pch OBJECT ${CMAKE_BINARY_DIR}/pch/LayerHeaders.cpp)
  target_link_libraries(vexa_layer_pch PRIVATE vexa_headers vexa_warnings)
  target_precompile_headers(vexa_layer_pch PRIVATE ${VEXA_PCH_LIBRARY_HEADERS})
endif()

# A layer's archive reuses the precompiled standard headers.
function(vexa_layer_pch target)
  if(VEXA_PCH AND VEXA_BATCH_LIBRARY)
    target_precompile_headers(${target} REUSE_FROM vexa_layer_pch)
  endif()
endfunction()

# The test programs' objects reuse one precompiled set of the headers that nearly every test
# includes; its owner compiles an empty file, so neither program waits for the other.
function(vexa_test_pch target)
  if(NOT VEXA_PCH)
    return()
  endif()
  if(NOT TARGET vexa_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/TestHeaders.cpp
      CONTENT "// Precompiles the headers that the test programs reuse.\n")
    add_library(vexa_test_pch OBJECT ${CMAKE_BINARY_DIR}/pch/TestHeaders.cpp)
    target_link_libraries(vexa_test_pch PRIVATE vexa_headers vexa_warnings GTest::gtest)
    target_precompile_headers(vexa_test_pch PRIVATE ${VEXA_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vexa_test_pch)
endfunction()
