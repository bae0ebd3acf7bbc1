# Runs vpscan with its table going to a temporary file that replaces TABLE
# only after a successful run, so a failed run never leaves a partial table.
execute_process(COMMAND ${VPSCAN} OUTPUT_FILE ${TABLE}.partial RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${TABLE}.partial)
  message(FATAL_ERROR "vpscan failed (${status}); no table written")
endif()
file(RENAME ${TABLE}.partial ${TABLE})
message(STATUS "vpscan table: ${TABLE}")
