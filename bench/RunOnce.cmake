# Runs one benchmark (BENCH, with the arguments in ARGS, separated by spaces) and checks that it ended well and
# printed its ratios. No figure is judged: CI machines are too noisy for a threshold.
separate_arguments(arguments UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${BENCH}" ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${BENCH} ended with ${result}")
endif()
if(NOT output MATCHES "ratio[^\n]*: *[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "${BENCH} printed no ratio")
endif()
