# Each library exposes only its own folder to those that link it: the build
# links <build>/include/<library>/<folder> to the source folder and puts
# <build>/include/<library> on the library's public include path, so an
# include of a folder the library does not link fails to compile.
#
# pocketpool_expose(TARGET [FOLDER]) — FOLDER relative to the project root,
# default the current source folder's.
function(pocketpool_expose target)
  if(ARGC GREATER 1)
    set(folder "${ARGV1}")
    set(source "${PROJECT_SOURCE_DIR}/${folder}")
  else()
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(source "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${source}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
