# Link probes: an upward reference fails the build even where no include names it.
#
# A layer's probe is a shared object that holds the layer's archive whole and links, plainly,
# only the archives of the layers below it, the platform library and the packages, with
# --no-undefined. A function that the layer calls but only a higher layer defines stays
# undefined there, and the probe does not link: a declaration written in place of an include
# passes the compiler and the include checks, but not this.
#
#   vexa_link_probe(<archive target> [BELOW <target>...] [LIBS <library>...])
#
# The probe is <archive target>_probe, written to <build>/probes; nothing loads or runs it.
# Builds whose shared objects may not have --no-undefined (VEXA_NO_UNDEFINED empty: clang's
# sanitized builds) link the probes without it, so there they check nothing.

function(vexa_link_probe archive)
  cmake_parse_arguments(P "" "" "BELOW;LIBS" ${ARGN})
  set(probe ${archive}_probe)
  # A shared object needs a source of its own; the probe's is empty.
  set(stub ${CMAKE_BINARY_DIR}/probes/${probe}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The link probe of ${archive}: it holds that archive whole.\n")
  add_library(${probe} SHARED ${stub})
  add_dependencies(${probe} ${archive})
  target_link_libraries(${probe} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${archive}> -Wl,--no-whole-archive
    ${P_BELOW} ${P_LIBS})
  # The probe's debug information is never read: leaving it out keeps the links short.
  target_link_options(${probe} PRIVATE ${VEXA_NO_UNDEFINED} -Wl,--strip-debug)
  set_target_properties(${probe} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probes)
endfunction()
