# Runs the benchmark once on the game's Box2D (SIM) and once on the same
# library without the speed patches (REFERENCE). Every set (the shot file
# SHOTS and the two breaks) must run the same steps and end bit-identical:
# the digest covers each shot's steps, positions, angles and on-table flags.

foreach(which SIM REFERENCE)
  execute_process(COMMAND "${${which}}" bench --reps 1 --shots "${SHOTS}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out_${which} ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${which}} bench exited ${rc}: ${err}")
  endif()
endforeach()

string(JSON sets LENGTH "${out_SIM}" sets)
string(JSON reference_sets LENGTH "${out_REFERENCE}" sets)
if(NOT sets EQUAL 3 OR NOT reference_sets EQUAL 3)
  message(FATAL_ERROR "expected 3 sets from each build, got ${sets} and ${reference_sets}")
endif()
math(EXPR last "${sets} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${out_SIM}" sets ${i} name)
  foreach(key totalSteps digest)
    string(JSON patched GET "${out_SIM}" sets ${i} ${key})
    string(JSON reference GET "${out_REFERENCE}" sets ${i} ${key})
    if(NOT patched STREQUAL reference)
      message(FATAL_ERROR "set ${name}: ${key} is ${patched} with the speed patches, ${reference} without")
    endif()
  endforeach()
  message(STATUS "set ${name}: identical with and without the speed patches")
endforeach()
