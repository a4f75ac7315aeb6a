# velkor_check_listed(<dir> <files...>): the configure step stops when a .cpp or .h under <dir>
# is in none of the given lists (paths relative to <dir>), so a file left out of the build is
# caught at once instead of as a missing symbol later. A listed file that is gone stops it too,
# as add_library cannot find it.
function(velkor_check_listed dir)
  file(GLOB_RECURSE present CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp ${dir}/*.h)
  if(ARGN)
    list(REMOVE_ITEM present ${ARGN})
  endif()
  if(present)
    list(JOIN present "\n  " missing)
    message(FATAL_ERROR "Not in any source list under ${dir} (add each to its folder's sources.cmake):\n  ${missing}")
  endif()
endfunction()
