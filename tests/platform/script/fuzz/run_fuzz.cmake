# Runs the fuzz target for a bounded time over a fresh corpus of the case scripts.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
file(GLOB seeds ${CASES}/*.pas)
file(COPY ${seeds} DESTINATION ${CORPUS})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2560 -max_len=4096 -dict=${DICT}
          -print_final_stats=1 -artifact_prefix=${CORPUS}/../ ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz target failed (${result}); the crashing input is beside the corpus")
endif()
