# Installs the built toolkit (BUILD_DIR, libraries in LIBDIR) into PREFIX (emptied first) and checks that the
# programs, the man pages, the headers and the package are where a user
# looks for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file IN ITEMS
    bin/vpscan bin/rcrdtable
    share/man/man1/vpscan.1 share/man/man1/rcrdtable.1
    include/qavrin-toolkit/uniform-tracking_r-nser-guess.h include/qavrin-toolkit/misc.h
    include/qavrin-toolkit/h2.h include/qavrin-toolkit/core-stand-in/params.h
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitConfig.cmake
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitConfigVersion.cmake
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitTargets.cmake)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()
message(STATUS "installed into ${PREFIX}")
