# Installation: the three shared libraries side by side in one folder (libVexa.so finds
# libVexaPlatform.so through its $ORIGIN run path and libResVexa.so beside itself), the public
# headers, a CMake package and a pkg-config file.
#
#   find_package(Vexa CONFIG)  ->  Vexa::Platform  what a client links (platform + include/)
#                                  Vexa::Vexa      the in-process server, for its path only
#                                  Vexa::Resources the message-text library
#   pkg-config vexa            ->  -I<prefix>/include, -lVexaPlatform
include(CMakePackageConfigHelpers)

set(VEXA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vexa)

set_target_properties(VexaPlatform PROPERTIES EXPORT_NAME Platform)
set_target_properties(Vexa PROPERTIES EXPORT_NAME Vexa)
set_target_properties(ResVexa PROPERTIES EXPORT_NAME Resources)
set_target_properties(vexa_headers PROPERTIES EXPORT_NAME Headers)

install(TARGETS VexaPlatform Vexa ResVexa vexa_headers
  EXPORT VexaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VexaTargets NAMESPACE Vexa:: DESTINATION ${VEXA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VexaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VexaConfig.cmake
  INSTALL_DESTINATION ${VEXA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VexaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VexaConfig.cmake ${CMAKE_BINARY_DIR}/VexaConfigVersion.cmake
  DESTINATION ${VEXA_INSTALL_CMAKEDIR})

# The pkg-config file names its prefix relative to itself, so `cmake --install --prefix P`
# stays correct whatever prefix was configured.
set(VEXA_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VEXA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VEXA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(VEXA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH VEXA_PC_TO_PREFIX /${VEXA_PC_DIR} /)
  string(REGEX REPLACE "/$" "" VEXA_PC_TO_PREFIX "${VEXA_PC_TO_PREFIX}")
  set(VEXA_PC_PREFIX "\${pcfiledir}/${VEXA_PC_TO_PREFIX}")
  set(VEXA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(VEXA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexa.pc.in ${CMAKE_BINARY_DIR}/vexa.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vexa.pc DESTINATION ${VEXA_PC_DIR})
