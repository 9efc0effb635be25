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

# Warnings are on everywhere; CORVANE_WERROR (set by scripts/test under CI)
# turns them into errors.
option(CORVANE_WERROR "Treat compiler warnings as errors" OFF)
function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per source folder of the application, named
# corvane_<folder>, holding every .h/.cpp under Corvane/<folder>/:
#   corvane_folder_library(<folder> [PUBLIC deps...] [PRIVATE deps...])
# A folder that has no sources yet makes no library; its first file makes it.
# The folder's library is what tests/<folder>/ links (see tests/CMakeLists.txt).
function(corvane_folder_library folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  corvane_collect_sources(sources ${folder})
  if(NOT sources)
    return()
  endif()
  set(target corvane_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Corvane)
  set(public_deps)
  foreach(dep IN LISTS ARG_PUBLIC)
    if(TARGET ${dep} OR dep MATCHES "::")
      list(APPEND public_deps ${dep})
    endif()
  endforeach()
  set(private_deps)
  foreach(dep IN LISTS ARG_PRIVATE)
    if(TARGET ${dep} OR dep MATCHES "::")
      list(APPEND private_deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${target} PUBLIC ${public_deps} PRIVATE ${private_deps})
  corvane_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY CORVANE_FOLDER_LIBRARIES ${target})
endfunction()
