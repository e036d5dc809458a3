# The installed tree as a user gets it: versioned SONAMEs with development links, the version
# in the CMake package and in vexa.pc, vexa-register finding its own library, and a CMake
# client built with find_package that creates a point through the registry with only
# LD_LIBRARY_PATH pointing at the tree.
#   -DBUILD=<build tree> -DPREFIX=<scratch prefix> -DSOURCE=<client project> -DVERSION=x.y.z
#   -DSOVERSION=N -DLIBDIR=<relative libdir> -DBINDIR=<relative bindir> -DCXX=<compiler>

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited ${rc}:\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
set(lib ${PREFIX}/${LIBDIR})

foreach(name VexaPlatform Vexa ResVexa)
  set(soname lib${name}.so.${SOVERSION})
  run(readelf -d ${lib}/lib${name}.so.${VERSION})
  if(NOT out MATCHES "\\(SONAME\\)[^\n]*\\[${soname}\\]")
    message(FATAL_ERROR "lib${name}.so.${VERSION} should have SONAME ${soname}:\n${out}")
  endif()
  foreach(link ${soname} lib${name}.so)
    if(NOT IS_SYMLINK ${lib}/${link} OR NOT EXISTS ${lib}/${link})
      message(FATAL_ERROR "${lib}/${link} should be a link to the library")
    endif()
  endforeach()
endforeach()

run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${lib}/pkgconfig pkg-config --modversion vexa)
string(STRIP "${out}" pc_version)
if(NOT pc_version STREQUAL VERSION)
  message(FATAL_ERROR "vexa.pc says ${pc_version}, the project ${VERSION}")
endif()

# The command registers the library beside it, by its SONAME.
set(registry ${PREFIX}/registry)
run(${PREFIX}/${BINDIR}/vexa-register --registry ${registry})
file(REAL_PATH ${lib} real_lib)
if(NOT out MATCHES "^registered ${real_lib}/libVexa\\.so\\.${SOVERSION} in ")
  message(FATAL_ERROR "vexa-register should take ${real_lib}/libVexa.so.${SOVERSION}:\n${out}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${PREFIX}/client-build -DCMAKE_PREFIX_PATH=${PREFIX}
  -DCMAKE_CXX_COMPILER=${CXX} -DVEXA_EXPECTED_VERSION=${VERSION})
run(${CMAKE_COMMAND} --build ${PREFIX}/client-build)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib} VEXA_REGISTRY=${registry}
  ${PREFIX}/client-build/client registered)
if(NOT out MATCHES "from ${real_lib}/libVexa\\.so\\.${SOVERSION}\n")
  message(FATAL_ERROR "the client should have reached the registered library:\n${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
