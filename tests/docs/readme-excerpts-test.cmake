# The README's examples of using seriesguess are the files the package tests
# build and run: each excerpt must stand in README verbatim, as a code block
# (indented by four blanks).
#   cmake -DREADME=... -DSOURCE_DIR=... -P readme-excerpts-test.cmake
cmake_policy(VERSION 3.25)
file(READ "${README}" readme)
# The excerpts stand in docs/seriesguess.md, which README points to.

# FILE's lines from the line after BEGIN to the line before END (or all of
# it), each indented by four blanks.
function(excerpt file begin end out)
  file(STRINGS "${file}" lines)
  set(inside FALSE)
  if(begin STREQUAL "")
    set(inside TRUE)
  endif()
  set(text "")
  foreach(line IN LISTS lines)
    if(NOT begin STREQUAL "" AND line STREQUAL begin)
      set(inside TRUE)
      continue()
    endif()
    if(NOT end STREQUAL "" AND line STREQUAL end)
      break()
    endif()
    if(inside)
      if(line STREQUAL "")
        string(APPEND text "\n")
      else()
        string(APPEND text "    ${line}\n")
      endif()
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(case IN ITEMS "tests/seriesguess/pretend-simulator/link-seriesguess.cmake||"
                      "tests/seriesguess/pretend-simulator/main.cpp|// [using the strategy]|// [end]")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 begin)
  list(GET parts 2 end)
  excerpt("${SOURCE_DIR}/${file}" "${begin}" "${end}" text)
  string(LENGTH "${text}" length)
  string(FIND "${readme}" "${text}" at)
  if(length LESS 100 OR at EQUAL -1)
    message(SEND_ERROR "${README} does not hold ${file}'s excerpt (${length} characters) verbatim")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "README excerpts: both stand in ${README}")
endif()
