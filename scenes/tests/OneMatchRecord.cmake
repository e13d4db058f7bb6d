# one_match_record(FOLDER VAR): VAR = the one match record in FOLDER (a game's
# replays folder); stops the script when there is not exactly one.
function(one_match_record folder var)
  file(GLOB records "${folder}/match-*.json")
  list(LENGTH records count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one match record in ${folder}, found ${count}")
  endif()
  list(GET records 0 record)
  set(${var} "${record}" PARENT_SCOPE)
endfunction()
