# Libraries collect their sources by folder, so adding a type means adding its
# .h/.cpp pair and nothing else.
function(corvane_collect_sources out_var)
  set(collected)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND collected ${found})
  endforeach()
  set(${out_var} ${collected} PARENT_SCOPE)
endfunction()

function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
