# Box2D 2.4.1 from Debian's source package, built as a static library with
# our patch set. The unpacked source stays untouched; each library gets a
# patched copy in the build directory. A patch that does not apply exactly
# (no fuzz) stops the configure.
set(_b2_src "${POCKETPOOL_BOX2D_SOURCE}")
if(NOT EXISTS "${_b2_src}/include/box2d/b2_common.h")
  message(FATAL_ERROR "Box2D source not found in ${_b2_src}; run scripts/setup first")
endif()
find_program(POCKETPOOL_PATCH patch REQUIRED)
set(_b2_patches "${CMAKE_CURRENT_LIST_DIR}/box2d")

# The patch set, in the order it applies (cmake/box2d/NAME.patch).
#
# What the table needs (every build):
#   table-constants         linear slop 0.001 m, at most 10 m and 2 pi rad per
#                           step: small balls on a small table, no caps on a
#                           fast shot
#   stats-per-thread        the GJK and time-of-impact statistics counters are
#                           thread_local; as globals they sat on one cache line
#                           that every thread stepping a world wrote to
#   contact-registers-once  the contact function table is filled once under a
#                           function-local static, not by whichever thread's
#                           world makes the first contact
#
# Speed (the shipped build; none changes a result, which the
# physics_patch_guard test checks against a build without them):
#   silent-timer            the profile timer reads no clock: nothing reads
#                           the profile, and a virtual machine's clock costs
#                           about a third of a step
#   island-idle-skip        an island without contacts or joints (a lone
#                           rolling ball; balls never sleep) skips the velocity
#                           sweeps, which would change no velocity
#   solver-fixed-point      the velocity sweeps of an island stop at the first
#                           sweep that changes no velocity and no impulse in any
#                           bit: every later sweep would repeat it exactly
#                           (islands of resting or settled balls)
#   toi-swept-box           before each time-of-impact query, the boxes the
#                           two cores sweep in the step are compared; when they
#                           stay farther apart than the touching distance the
#                           query's answer (no impact) is known without it
#   still-circle            no sin and cos where a circle centred on its body's
#                           centre of mass is placed (a ball's swept box each
#                           step, its transforms in a time-of-impact query):
#                           the rotation moves nothing
set(POCKETPOOL_BOX2D_TABLE_PATCHES table-constants stats-per-thread contact-registers-once)
set(POCKETPOOL_BOX2D_SPEED_PATCHES silent-timer island-idle-skip solver-fixed-point toi-swept-box still-circle)

# pocketpool_box2d(TARGET PATCH...): a static Box2D library from the source
# with the named patches, its copy in <build>/TARGET.
function(pocketpool_box2d target)
  set(stage "${CMAKE_BINARY_DIR}/${target}.patching")
  set(dst "${CMAKE_BINARY_DIR}/${target}")
  file(REMOVE_RECURSE "${stage}")
  file(COPY "${_b2_src}/include" "${_b2_src}/src" DESTINATION "${stage}")
  foreach(patch IN LISTS ARGN)
    set(file "${_b2_patches}/${patch}.patch")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    execute_process(
      COMMAND "${POCKETPOOL_PATCH}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
              -d "${stage}" -i "${file}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Box2D: patch ${patch} did not apply to ${_b2_src}:\n${out}")
    endif()
  endforeach()
  # Only changed files are copied over, so a configure rebuilds what changed.
  file(GLOB_RECURSE files RELATIVE "${stage}" "${stage}/*")
  foreach(f IN LISTS files)
    get_filename_component(dir "${dst}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${stage}/${f}" "${dst}/${f}" ONLY_IF_DIFFERENT)
  endforeach()
  file(REMOVE_RECURSE "${stage}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dst}/src/*.cpp")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} SYSTEM PUBLIC "${dst}/include" PRIVATE "${dst}/src")
  set_target_properties(${target} PROPERTIES CXX_STANDARD 11 POSITION_INDEPENDENT_CODE ON)
  # Link-time optimisation lets the step loop inline across Box2D's files; the
  # objects stay fat so programs linked without it still get machine code.
  # -fno-math-errno only spares the maths calls their errno bookkeeping.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O3 -fno-math-errno -ffat-lto-objects>)
  set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
endfunction()

# The game's Box2D, and the same library without the speed patches for the
# test that proves they change nothing.
pocketpool_box2d(box2d ${POCKETPOOL_BOX2D_TABLE_PATCHES} ${POCKETPOOL_BOX2D_SPEED_PATCHES})
if(POCKETPOOL_TESTS)
  pocketpool_box2d(box2d_reference ${POCKETPOOL_BOX2D_TABLE_PATCHES})
endif()
