# The pretend simulator, however the toolkit came in (find_package or
# add_subdirectory): both ways set the same variables, then the README's
# link block links it.
if(NOT QavrinToolkit_CORE_IS_STAND_IN)
  message(FATAL_ERROR "the toolkit was built against ${QavrinToolkit_CORE_INCLUDE_DIR}, "
                      "not the stand-in core this simulator uses (or did not say)")
endif()
if(NOT EXISTS "${QavrinToolkit_CORE_INCLUDE_DIR}/uniform-tracking.h")
  message(FATAL_ERROR "the recorded core folder ${QavrinToolkit_CORE_INCLUDE_DIR} holds no core")
endif()

add_executable(sim ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/link-seriesguess.cmake)
