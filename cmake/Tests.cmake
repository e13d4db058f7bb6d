# One GoogleTest executable per subsystem, registered with ctest.
if(POCKETPOOL_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Sources for every test program that opens a GL context: Mesa's modules stay
# mapped, and the leak checker's tracer does not trip over their TLS blocks.
set(POCKETPOOL_GL_TEST_SOURCES
    ${PROJECT_SOURCE_DIR}/engine/tests/MesaModulesKept.cpp
    ${PROJECT_SOURCE_DIR}/engine/tests/DynamicTlsUnguessed.cpp)

# pocketpool_add_test(NAME [WINDOW] SOURCES... LIBS...); WINDOW: the tests open a GL window.
function(pocketpool_add_test name)
  if(NOT POCKETPOOL_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "WINDOW" "" "SOURCES;LIBS" ${ARGN})
  if(T_WINDOW)
    list(APPEND T_SOURCES ${POCKETPOOL_GL_TEST_SOURCES})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  pocketpool_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen\\;SDL_AUDIODRIVER=dummy")
endfunction()

# Acceptance suites kept outside the tree: every *.cpp in DIR is one executable.
function(pocketpool_add_extra_tests dir)
  if(NOT POCKETPOOL_TESTS OR dir STREQUAL "")
    return()
  endif()
  get_filename_component(dir "${dir}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "POCKETPOOL_EXTRA_TESTS: ${dir} is not a folder")
  endif()
  file(GLOB extra_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(src ${extra_sources})
    get_filename_component(stem "${src}" NAME_WE)
    set(name "extra_${stem}")
    # They link the window library and may open one.
    add_executable(${name} "${src}" ${POCKETPOOL_GL_TEST_SOURCES})
    target_link_libraries(${name} PRIVATE pocketpool::all GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS extra ENVIRONMENT "SDL_VIDEODRIVER=offscreen\\;SDL_AUDIODRIVER=dummy")
  endforeach()
endfunction()
