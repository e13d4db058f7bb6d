# Warnings for the project's own targets (third-party code keeps its own).
function(pocketpool_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-unused-parameter)
endfunction()
