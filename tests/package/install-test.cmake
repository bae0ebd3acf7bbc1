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
    bin/vpscan bin/vpscan-check-proof bin/rcrdtable bin/vpscan-frontier bin/rcrdtable-lines bin/vpscan-convergence
    bin/vpscan-refined bin/vpscan-certified bin/vpscan-configuration bin/rcrdtable-blocking
    share/qavrin-toolkit/plots/plot-common.sh share/qavrin-toolkit/plots/block-summary.awk
    share/qavrin-toolkit/plots/rcrdtable-lines.gp share/qavrin-toolkit/plots/vpscan-frontier.gp
    share/qavrin-toolkit/plots/vpscan-convergence.gp share/qavrin-toolkit/plots/vpscan-refined.gp
    share/qavrin-toolkit/plots/vpscan-certified.gp share/qavrin-toolkit/plots/vpscan-configuration.gp
    share/qavrin-toolkit/plots/rcrdtable-blocking.gp
    share/man/man1/vpscan.1 share/man/man1/vpscan-check-proof.1 share/man/man1/rcrdtable.1
    include/qavrin-toolkit/uniform-tracking_r-nser-guess.h include/qavrin-toolkit/misc.h
    include/qavrin-toolkit/h2.h include/qavrin-toolkit/core-stand-in/params.h
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitConfig.cmake
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitConfigVersion.cmake
    ${LIBDIR}/cmake/QavrinToolkit/QavrinToolkitTargets.cmake)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
  endif()
endforeach()

# The installed plot scripts find what they need: their usage, and where
# gnuplot is at hand a picture of a small table.
execute_process(COMMAND "${PREFIX}/bin/rcrdtable-lines" --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "^usage: rcrdtable-lines TABLE")
  message(FATAL_ERROR "the installed rcrdtable-lines does not run: ${status} ${usage}")
endif()
find_program(gnuplot gnuplot)
if(gnuplot)
  file(WRITE "${PREFIX}/lines.table" "0.5 0.25 0.125 \n0.5 0.5 0.25 \n")
  execute_process(COMMAND "${PREFIX}/bin/rcrdtable-lines" "${PREFIX}/lines.table" "${PREFIX}/lines.png"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT EXISTS "${PREFIX}/lines.png")
    message(FATAL_ERROR "the installed rcrdtable-lines drew no picture: ${errors}")
  endif()
  file(REMOVE "${PREFIX}/lines.table" "${PREFIX}/lines.png")
endif()
message(STATUS "installed into ${PREFIX}")
