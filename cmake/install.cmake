# Install rules: the programs with their man pages, and the seriesguess
# module as a CMake package (find_package(QavrinToolkit CONFIG)).
if(NOT QAVRIN_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/QavrinToolkit)

if(QAVRIN_BUILD_PROGRAMS)
  install(TARGETS vpscan vpscan-check-proof rcrdtable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/man/vpscan.1 ${PROJECT_BINARY_DIR}/man/vpscan-check-proof.1
                ${PROJECT_BINARY_DIR}/man/rcrdtable.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The plot scripts beside the programs; what they source and run lies in
  # share/qavrin-toolkit/plots, where they look when it is not beside them.
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/plots/vpscan-frontier ${PROJECT_SOURCE_DIR}/plots/rcrdtable-lines
                   ${PROJECT_SOURCE_DIR}/plots/vpscan-convergence ${PROJECT_SOURCE_DIR}/plots/vpscan-refined ${PROJECT_SOURCE_DIR}/plots/vpscan-certified
                   ${PROJECT_SOURCE_DIR}/plots/vpscan-configuration ${PROJECT_SOURCE_DIR}/plots/rcrdtable-blocking
          DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/plots/plot-common.sh ${PROJECT_SOURCE_DIR}/plots/block-summary.awk
                ${PROJECT_SOURCE_DIR}/plots/vpscan-frontier.gp ${PROJECT_SOURCE_DIR}/plots/rcrdtable-lines.gp
                ${PROJECT_SOURCE_DIR}/plots/vpscan-convergence.gp ${PROJECT_SOURCE_DIR}/plots/vpscan-refined.gp ${PROJECT_SOURCE_DIR}/plots/vpscan-certified.gp
                ${PROJECT_SOURCE_DIR}/plots/vpscan-configuration.gp ${PROJECT_SOURCE_DIR}/plots/rcrdtable-blocking.gp
          DESTINATION share/qavrin-toolkit/plots)
endif()

# The strategy's objects are linked into the simulator; its headers and, when
# it was built against the stand-in, the stand-in core go with them.
install(TARGETS seriesguess EXPORT QavrinToolkitTargets
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/qavrin-toolkit/objects)
list(TRANSFORM seriesguess_headers PREPEND ${PROJECT_SOURCE_DIR}/src/ OUTPUT_VARIABLE headers)
install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qavrin-toolkit)
if(QAVRIN_CORE_IS_STAND_IN)
  install(TARGETS qavrin-core-stand-in EXPORT QavrinToolkitTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  list(TRANSFORM core_stand_in_headers PREPEND ${PROJECT_SOURCE_DIR}/core-stand-in/
       OUTPUT_VARIABLE headers)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qavrin-toolkit/core-stand-in)
  set(recorded_core_dir "\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_INCLUDEDIR}/qavrin-toolkit/core-stand-in")
else()
  file(REAL_PATH "${QAVRIN_CORE_INCLUDE_DIR}" recorded_core_dir)
endif()

install(EXPORT QavrinToolkitTargets NAMESPACE QavrinToolkit:: DESTINATION ${package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QavrinToolkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QavrinToolkitConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QavrinToolkitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QavrinToolkitConfig.cmake
              ${PROJECT_BINARY_DIR}/QavrinToolkitConfigVersion.cmake
        DESTINATION ${package_dir})
