# Box2D 2.4.1 from Debian's source package, built as a static library with the
# table simulation's constants. The unpacked source stays untouched; a patched
# copy lives in the build directory.
set(_b2_src "${POCKETPOOL_BOX2D_SOURCE}")
set(_b2_dst "${CMAKE_BINARY_DIR}/box2d")
if(NOT EXISTS "${_b2_src}/include/box2d/b2_common.h")
  message(FATAL_ERROR "Box2D source not found in ${_b2_src}; run scripts/setup first")
endif()

file(COPY "${_b2_src}/include" "${_b2_src}/src" DESTINATION "${_b2_dst}")

# Small balls on a small table: a tight slop, and no caps on per-step motion.
file(READ "${_b2_src}/include/box2d/b2_common.h" _b2_common)
set(_b2_patched "${_b2_common}")
string(REGEX REPLACE "#define b2_linearSlop[^\n]*" "#define b2_linearSlop\t\t\t0.001f" _b2_patched "${_b2_patched}")
string(REGEX REPLACE "#define b2_maxTranslation[ \t][^\n]*" "#define b2_maxTranslation\t\t\t10.0f" _b2_patched "${_b2_patched}")
string(REGEX REPLACE "#define b2_maxRotation[ \t][^\n]*" "#define b2_maxRotation\t\t\t\t(2.0f * b2_pi)" _b2_patched "${_b2_patched}")
foreach(_want "b2_linearSlop\t\t\t0.001f" "b2_maxTranslation\t\t\t10.0f" "b2_maxRotation\t\t\t\t(2.0f * b2_pi)")
  string(FIND "${_b2_patched}" "#define ${_want}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "Box2D: could not set ${_want} in b2_common.h")
  endif()
endforeach()
file(WRITE "${_b2_dst}/include/box2d/b2_common.h" "${_b2_patched}")

file(GLOB_RECURSE _b2_sources CONFIGURE_DEPENDS "${_b2_dst}/src/*.cpp")
add_library(box2d STATIC ${_b2_sources})
target_include_directories(box2d SYSTEM PUBLIC "${_b2_dst}/include" PRIVATE "${_b2_dst}/src")
set_target_properties(box2d PROPERTIES CXX_STANDARD 11 POSITION_INDEPENDENT_CODE ON)
