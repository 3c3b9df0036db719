# Runs the fuzz target for a bounded time over a fresh corpus of the golden cases' templates.
file(REMOVE_RECURSE ${CORPUS} ${CORPUS}-artifacts)
file(MAKE_DIRECTORY ${CORPUS} ${CORPUS}-artifacts)
file(GLOB templates ${CASES}/*/template.rep)
foreach(template ${templates})
  get_filename_component(folder ${template} DIRECTORY)
  get_filename_component(name ${folder} NAME)
  configure_file(${template} ${CORPUS}/${name}.rep COPYONLY)
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=2560 -max_len=65536
          -print_final_stats=1 -artifact_prefix=${CORPUS}-artifacts/ ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzz target failed (${result}); the crashing input is in ${CORPUS}-artifacts")
endif()
