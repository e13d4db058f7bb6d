# Runs pocketpool-sim (SIM) and checks its exit status and output.
# MODE=shot: one shot exits 0 with a JSON object holding every key.
# MODE=bad: each bad command line exits 2 with a one-line error and the usage.
# MODE=threads: bench --threads reports a threaded run that matches one thread.

if(MODE STREQUAL "shot")
  execute_process(COMMAND "${SIM}" shot --game 8ball --cue 240,220 --dir 0,1 --power 100 --spin 10,-20
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "shot exited ${rc}: ${err}")
  endif()
  foreach(key steps captured firstHit result balls)
    string(JSON value ERROR_VARIABLE missing GET "${out}" ${key})
    if(missing)
      message(FATAL_ERROR "shot output has no '${key}': ${out}")
    endif()
  endforeach()
  string(JSON balls LENGTH "${out}" balls)
  if(NOT balls EQUAL 16)
    message(FATAL_ERROR "shot output lists ${balls} balls, not 16")
  endif()
  foreach(key index x y onTable)
    string(JSON value ERROR_VARIABLE missing GET "${out}" balls 15 ${key})
    if(missing)
      message(FATAL_ERROR "ball entries lack '${key}'")
    endif()
  endforeach()
  string(JSON steps GET "${out}" steps)
  string(JSON first GET "${out}" firstHit)
  if(steps LESS 60 OR first EQUAL 0)
    message(FATAL_ERROR "the break did not run: steps ${steps}, firstHit ${first}")
  endif()
elseif(MODE STREQUAL "bad")
  # One case a line; words separated by "|".
  set(cases
    "shot"
    "fly"
    "shot|--game|7ball|--dir|0,1|--power|50"
    "shot|--game|8ball|--power|50"
    "shot|--game|8ball|--dir|0,1|--at|100,100|--power|50"
    "shot|--game|8ball|--dir|0,0|--power|50"
    "shot|--game|8ball|--dir|0,1|--power|101"
    "shot|--game|8ball|--dir|nan,1|--power|50"
    "shot|--game|8ball|--dir|0,1|--power|inf"
    "shot|--game|8ball|--cue|205,443.5|--dir|0,1|--power|50"
    "shot|--game|8ball|--dir|0,1|--power|50|--spin|60,0"
    "shot|--game|8ball|--dir|0,1|--power"
    "bench|--reps|0"
    "bench|--reps|x"
    "bench|--threads|0"
    "bench|--threads|two"
    "bench|--frobnicate|1"
    "replay"
    "replay|one.json|two.json")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" args "${case}")
    string(REPLACE "|" " " shown "${case}")
    execute_process(COMMAND "${SIM}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 2)
      message(FATAL_ERROR "'${shown}' exited ${rc}, not 2")
    endif()
    if(NOT err MATCHES "^pocketpool-sim: [^\n]+\nusage: ")
      message(FATAL_ERROR "'${shown}' did not print one error line and the usage: ${err}")
    endif()
    if(NOT out STREQUAL "")
      message(FATAL_ERROR "'${shown}' printed to stdout: ${out}")
    endif()
  endforeach()
elseif(MODE STREQUAL "threads")
  # Three threads on the shot set: every shot ends as on one thread.
  execute_process(COMMAND "${SIM}" bench --reps 1 --threads 3 --shots "${SHOTS}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bench --threads 3 exited ${rc}: ${err}")
  endif()
  string(JSON threads GET "${out}" threaded threads)
  string(JSON same GET "${out}" threaded deterministic)
  string(JSON rate GET "${out}" threaded stepsPerSecond)
  string(JSON scaling GET "${out}" threaded scaling)
  if(NOT threads EQUAL 3 OR NOT same STREQUAL "ON" OR NOT rate GREATER 0 OR NOT scaling GREATER 0)
    message(FATAL_ERROR "threaded run: threads ${threads}, deterministic ${same}, rate ${rate}, scaling ${scaling}")
  endif()
else()
  message(FATAL_ERROR "MODE must be shot, bad or threads")
endif()
