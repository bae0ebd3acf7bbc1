# qavrin_instruction_set(ISA SOURCE... [OPTIONS OPTION...])
# Compiles each source for one instruction set (plain: any x86-64), for the
# kernels that both programs choose at run time: the flags of each set stand
# here once. OPTIONS adds flags of the kernel's own (optimisation level,
# tuning).
function(qavrin_instruction_set isa)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "OPTIONS")
  if(isa STREQUAL "plain")
    set(flags "")
  elseif(isa STREQUAL "avx2")
    set(flags -mavx2)
  elseif(isa STREQUAL "avx512")
    set(flags -mavx512f -mavx512vl -mavx512bw -mpopcnt)
  else()
    message(FATAL_ERROR "qavrin_instruction_set: unknown instruction set ${isa}")
  endif()
  set_source_files_properties(${arg_UNPARSED_ARGUMENTS} PROPERTIES
    COMPILE_OPTIONS "${flags};${arg_OPTIONS}")
endfunction()
