# The library as an installed package: the headers, libkantel.a and
# libkantel.so (SONAME libkantel.so.<major>), a CMake package
# (find_package(kantel) gives kantel::kantel, the shared library where there
# is one, and kantel::kantel_static) and kantel.pc for pkg-config.
include(CMakePackageConfigHelpers)
set(KANTEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kantel)

set(KANTEL_INSTALLED_LIBRARIES kantel_static)
if(TARGET kantel_shared)
  list(APPEND KANTEL_INSTALLED_LIBRARIES kantel_shared)
endif()
install(TARGETS ${KANTEL_INSTALLED_LIBRARIES} EXPORT kantelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/kantel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kantelTargets NAMESPACE kantel:: DESTINATION ${KANTEL_CMAKE_DIR})

configure_package_config_file(cmake/kantelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kantelConfig.cmake INSTALL_DESTINATION ${KANTEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kantelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kantelConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/kantelConfigVersion.cmake
        DESTINATION ${KANTEL_CMAKE_DIR})

# The .pc file finds the prefix from where it lies, so that the package may be
# installed with any --prefix.
file(RELATIVE_PATH KANTEL_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KANTEL_PC_PREFIX "${KANTEL_PC_PREFIX}")
configure_file(cmake/kantel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kantel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kantel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
