# pocketpool-questgen generate (QUESTGEN) makes its output folder before it
# solves, and refuses at once a folder it cannot make. WORK: a scratch folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${QUESTGEN}" generate "${WORK}/new/campaign" --count 1 --threads 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generate into a new folder exited ${rc}: ${err}")
endif()
foreach(name stages.txt solutions.txt)
  if(NOT EXISTS "${WORK}/new/campaign/${name}")
    message(FATAL_ERROR "generate wrote no ${name}: ${out}")
  endif()
endforeach()

file(WRITE "${WORK}/taken" "a file where the folder should go\n")
execute_process(COMMAND "${QUESTGEN}" generate "${WORK}/taken" --count 1 --threads 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot make the folder" OR out MATCHES "stage 1")
  message(FATAL_ERROR "generate into a file: exit ${rc}, stderr '${err}', stdout '${out}'")
endif()
file(REMOVE_RECURSE "${WORK}")
