# The record of the scripted two-player game, played back: headless by
# pocketpool-sim (SIM), every shot identical; then in the game's window
# (GAME) under a script (SCRIPT) that taps through its shots, the last frame
# saved to SHOT. RECORDS is the folder the scripted game saved into; DATA a
# fresh data folder for the playback.
include("${CMAKE_CURRENT_LIST_DIR}/OneMatchRecord.cmake")
one_match_record("${RECORDS}" record)

execute_process(COMMAND "${SIM}" replay "${record}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pocketpool-sim replay exited ${rc}: ${err}")
endif()
if(NOT out MATCHES "([0-9]+) of ([0-9]+) shots identical")
  message(FATAL_ERROR "no summary line")
endif()
if(NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 OR CMAKE_MATCH_2 LESS 2)
  message(FATAL_ERROR "shots identical: ${CMAKE_MATCH_1} of ${CMAKE_MATCH_2}")
endif()

file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND "${GAME}" --data-dir "${DATA}" --lang en --fixed-step --frames 830
                        --replay "${record}" --script "${SCRIPT}" --screenshot "${SHOT}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pocketpool --replay exited ${rc}: ${err}")
endif()
# Playing back records nothing.
file(GLOB_RECURSE written "${DATA}/replays/*.json")
if(written)
  message(FATAL_ERROR "the playback wrote a match record: ${written}")
endif()

# A damaged record: a clear message, nothing played, nothing written.
file(READ "${record}" text)
string(LENGTH "${text}" size)
math(EXPR half "${size} / 2")
string(SUBSTRING "${text}" 0 ${half} cut)
file(WRITE "${DATA}/cut.json" "${cut}")
execute_process(COMMAND "${GAME}" --data-dir "${DATA}" --headless --frames 5 --replay "${DATA}/cut.json"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "cut.json: the record is damaged or cut short")
  message(FATAL_ERROR "a cut record: exit ${rc}, '${err}'")
endif()
