# Copies SOURCE to DEST only when DEST does not exist yet; for a folder, every file below it
# whose counterpart below DEST does not exist. What is already there is never touched: once the
# program has run, the settings file and the language files hold the user's own settings and
# vocabulary. A SOURCE that does not exist copies nothing.
#
#   cmake -DSOURCE=<file or folder> -DDEST=<file or folder> -P CopyIfMissing.cmake

if(NOT DEFINED SOURCE OR NOT DEFINED DEST)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<file or folder> -DDEST=<file or folder> -P CopyIfMissing.cmake")
endif()

function(copy_if_missing from to)
  if(EXISTS "${to}" OR IS_SYMLINK "${to}")
    return()
  endif()
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${to}")
  message(STATUS "Copied ${to}")
endfunction()

if(IS_DIRECTORY "${SOURCE}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
  foreach(file IN LISTS files)
    copy_if_missing("${SOURCE}/${file}" "${DEST}/${file}")
  endforeach()
elseif(EXISTS "${SOURCE}")
  copy_if_missing("${SOURCE}" "${DEST}")
endif()
