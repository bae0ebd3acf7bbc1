# The README's first command: the fixed grid search into TABLE, then the
# refined frontier of the same grid into REFINED, each written under a
# temporary name and renamed only after a successful run, so that a failed
# run never leaves a partial table. The progress stays on the terminal; the
# last lines say where both tables are and where they differ.
execute_process(COMMAND ${VPSCAN} OUTPUT_FILE ${TABLE}.partial RESULT_VARIABLE status
                ERROR_VARIABLE fixed_errors ECHO_ERROR_VARIABLE)
if(NOT status EQUAL 0)
  file(REMOVE ${TABLE}.partial)
  message(FATAL_ERROR "vpscan failed (${status}); no table written")
endif()
file(RENAME ${TABLE}.partial ${TABLE})

# vpscan's own --output: whole or not at all. Every processor the build may
# use: the table is the same for every thread count.
execute_process(COMMAND ${VPSCAN} --refine --digits 17 --threads 0 --output ${REFINED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vpscan --refine failed (${status}); no refined table written")
endif()

# The fixed table's wrong bin, from vpscan's note, beside the refined row.
string(REGEX MATCH "bin ([0-9]+) holds s = ([^ ]+) where that configuration's exact s is ([^ ]+)"
       wrong "${fixed_errors}")
message(NOTICE "")
message(NOTICE "The fixed table (100 steps, 1000 bins, compatible arithmetic; pinned bit for bit):\n  ${TABLE}")
message(NOTICE "The refined frontier of the same grid (each bin's least s over the continuous families):\n  ${REFINED}")
if(wrong)
  set(bin ${CMAKE_MATCH_1})
  set(fixed_s ${CMAKE_MATCH_2})
  set(exact_s ${CMAKE_MATCH_3})
  file(STRINGS ${REFINED} refined_row REGEX "^${bin}\t")
  string(REPLACE "\t" ";" refined_fields "${refined_row}")
  list(GET refined_fields 2 refined_s)
  message(NOTICE "The fixed table is wrong in bin ${bin}: it holds s = ${fixed_s}, the compatible arithmetic's\n"
                 "  rounding (that configuration's exact s is ${exact_s}); the refined least s there is\n"
                 "  ${refined_s}. In every bin the refined s is at most the grid's.")
endif()
