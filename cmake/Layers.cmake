# The library's layers, each a static archive that declares what it may use; each subfolder of
# geometry/ is a layer of its own ("geometry/core" is vexa_geometry_core).
#
# A layer's headers are reached as "<layer>/...". Each layer publishes an include folder of
# its own that holds only a link to its source folder, so a target sees the headers of the
# layers it links and no others: an include of a higher layer fails to compile. Within
# companions/ the subfolders are reached as "obcore/...", "qv/...", and so on.
#
# Each layer with sources also has a link probe (cmake/LinkProbe.cmake): its archive whole,
# linked against the layers below it only, so that a call upward fails the build as well.
#
#   vexa_layer(<name> [DEPENDS <layer>...] [PRIVATE_LIBS <target>...])
#
# A layer whose folder has no sources yet is an interface target, so the chain stays whole.

include(${CMAKE_CURRENT_LIST_DIR}/LinkProbe.cmake)

set(VEXA_LAYER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layers)

# The target name of a layer: "geometry/core" is vexa_geometry_core.
function(vexa_layer_target name out)
  string(REPLACE "/" "_" key "${name}")
  set(${out} vexa_${key} PARENT_SCOPE)
endfunction()

function(vexa_layer_include_dir name out)
  string(REPLACE "/" "_" key "${name}")
  set(dir ${VEXA_LAYER_INCLUDE_ROOT}/${key})
  if(NOT EXISTS ${dir}/${name})
    get_filename_component(parent ${dir}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${name} ${dir}/${name} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# What every probe may link besides the layers below it.
set(VEXA_PROBE_LIBS VexaPlatform vexa_headers Threads::Threads PkgConfig::GEOS PkgConfig::PROJ PkgConfig::LIBXML2
  PkgConfig::GLU PkgConfig::GEOGRAPHICLIB PkgConfig::ZLIB)

function(vexa_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  vexa_layer_target(${name} target)
  set(sources "")
  if(EXISTS ${CMAKE_SOURCE_DIR}/${name})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  endif()
  foreach(pattern IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(name STREQUAL "companions")
    set(include_dir ${CMAKE_SOURCE_DIR}/companions)
  else()
    vexa_layer_include_dir(${name} include_dir)
  endif()
  set(deps "")
  foreach(dep IN LISTS L_DEPENDS)
    vexa_layer_target(${dep} dep_target)
    list(APPEND deps ${dep_target})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    # An archive links nothing: its sources need not wait for the layers below it to be built,
    # only for their headers. The programs' links wait for the archives.
    set_target_properties(${target} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
    target_include_directories(${target} PUBLIC ${include_dir})
    target_link_libraries(${target} PUBLIC vexa_headers VexaPlatform Threads::Threads ${deps}
      PRIVATE vexa_warnings ${L_PRIVATE_LIBS})
    vexa_unity(${target} LIBRARY)
    vexa_layer_pch(${target})
    set_property(GLOBAL APPEND PROPERTY VEXA_LAYER_ARCHIVES ${target})
    vexa_link_probe(${target} BELOW ${deps} LIBS ${VEXA_PROBE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dir})
    target_link_libraries(${target} INTERFACE vexa_headers VexaPlatform ${deps})
  endif()
endfunction()

# The message table is data that the framework compiles in; it includes nothing.
vexa_layer_include_dir(resources VEXA_RESOURCES_INCLUDE_DIR)
add_library(vexa_resource_table INTERFACE)
target_include_directories(vexa_resource_table INTERFACE ${VEXA_RESOURCES_INCLUDE_DIR})

# Lowest first. kernel and xml stand side by side on the framework. Eigen is headers only and
# private to the companions' sources (the matrix adjustments): no header above them names it.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
# Eigen's QR alone compiles longer than a whole batch: compiled on its own, it runs beside the
# batches instead of lengthening one.
set_source_files_properties(companions/obcore/obmatrix.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vexa_layer(companions PRIVATE_LIBS PkgConfig::GEOS PkgConfig::PROJ PkgConfig::LIBXML2 PkgConfig::GLU
  PkgConfig::GEOGRAPHICLIB PkgConfig::ZLIB Eigen3::Eigen)
vexa_layer(framework DEPENDS companions PRIVATE_LIBS vexa_resource_table)
vexa_layer(kernel DEPENDS framework)
vexa_layer(xml DEPENDS framework)
vexa_layer(spatialref DEPENDS kernel xml)
# geometry/ is its subfolders, lowest first (docs/architecture.md); vexa_geometry names them all.
vexa_layer(geometry/formats DEPENDS spatialref)
vexa_layer(geometry/core DEPENDS geometry/formats)
vexa_layer(geometry/segments DEPENDS geometry/core)
vexa_layer(geometry/polycurves DEPENDS geometry/segments)
vexa_layer(geometry/operators DEPENDS geometry/polycurves)
vexa_layer(geometry/graph DEPENDS geometry/operators)
vexa_layer(geometry/engine DEPENDS geometry/graph)
vexa_layer(geometry/collections DEPENDS geometry/engine)
add_library(vexa_geometry INTERFACE)
target_link_libraries(vexa_geometry INTERFACE vexa_geometry_collections)
vexa_layer(geometry3d DEPENDS geometry)
vexa_layer(gml DEPENDS geometry3d)
vexa_layer(environment DEPENDS gml)
vexa_layer(server DEPENDS environment)
# The composition root: everything but the loader's entry, which only libVexa.so holds.
vexa_layer(module DEPENDS server EXCLUDE ".*/module/DllEntry\\.cpp$")

# The packages stay private to the companions: a static archive passes them on for linking
# only, so no other layer sees their headers.
# The whole library as archives, for the unit tests, fuzzers and benchmarks.
add_library(vexa_core INTERFACE)
target_link_libraries(vexa_core INTERFACE vexa_module)
