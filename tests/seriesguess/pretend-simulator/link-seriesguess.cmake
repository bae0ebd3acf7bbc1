# The strategy's objects, and an implementation of the core they were
# compiled against.
target_link_libraries(sim PRIVATE QavrinToolkit::seriesguess)
if(TARGET QavrinToolkit::core-stand-in)
  # The toolkit's stand-in core (QavrinToolkit_CORE_IS_STAND_IN is true):
  # link its implementation too.
  target_link_libraries(sim PRIVATE QavrinToolkit::core-stand-in)
else()
  # The real core, whose headers are in QavrinToolkit_CORE_INCLUDE_DIR:
  # link the simulator's own core library (named qavrin-core here).
  target_link_libraries(sim PRIVATE qavrin-core)
endif()
