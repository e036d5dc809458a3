# Fails when a result code of the library is spelled as a number outside its one table,
# include/vexa/results.h: sources, tests, fuzz targets and benchmarks name the codes. The
# platform's own codes (E_*, CLASS_E_*, ...) stand in include/vexa/platform/wintypes.h.
#
#   cmake -DROOT=<tree> -P cmake/CheckCodes.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckCodes: pass -DROOT=<tree>")
endif()
set(patterns "")
foreach(folder IN ITEMS bench companions examples framework fuzz geometry include kernel module platform
    resources spatialref tests tools xml)
  foreach(ext IN ITEMS h hpp cpp cc cxx inc)
    list(APPEND patterns "${ROOT}/${folder}/*.${ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE files ${patterns})
list(REMOVE_ITEM files "${ROOT}/include/vexa/results.h" "${ROOT}/include/vexa/platform/wintypes.h")
set(found "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  # The planted tree of this check is checked on its own.
  if(rel MATCHES "^tests/layering/codes/")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "0[xX]8004[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]")
  if(lines)
    list(GET lines 0 first)
    string(STRIP "${first}" first)
    list(APPEND found "${rel}: ${first}")
  endif()
endforeach()
if(found)
  foreach(f IN LISTS found)
    message(STATUS "${f}")
  endforeach()
  message(FATAL_ERROR "result codes are spelled as numbers outside include/vexa/results.h")
endif()
list(LENGTH files count)
message(STATUS "codes: ${count} files name every result code from the table")
