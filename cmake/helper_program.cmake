# orvo_helper_modules(HELPER FOUND_VAR MODULES PREFIX MODULE... DEBIAN PACKAGE...):
# finds a helper program's pkg-config modules as imported targets
# PkgConfig::PREFIX and sets FOUND_VAR in the caller. A helper whose modules
# are missing is skipped, not failed: orvo builds the same without it, and
# the message says what to install. The first module is the one whose
# version is reported.
function(orvo_helper_modules helper found_var)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "MODULES;DEBIAN")
  list(LENGTH arg_MODULES count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "orvo_helper_modules(${helper}): MODULES wants pairs of prefix and module")
  endif()
  find_package(PkgConfig QUIET)
  set(found TRUE)
  set(names "")
  set(first "")
  while(arg_MODULES)
    list(POP_FRONT arg_MODULES prefix module)
    if(PkgConfig_FOUND)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    endif()
    if(NOT ${prefix}_FOUND)
      set(found FALSE)
    endif()
    if(NOT first)
      set(first "${module} ${${prefix}_VERSION}")
    endif()
    list(APPEND names "${module}")
  endwhile()
  if(found)
    message(STATUS "${helper}: built against ${first}")
  else()
    list(JOIN names " and " needs)
    list(JOIN arg_DEBIAN " " debian)
    message(STATUS "${helper}: not built (needs pkg-config with ${needs}; Debian: ${debian} pkg-config)")
  endif()
  set(${found_var} ${found} PARENT_SCOPE)
endfunction()

# orvo_install_helper_program(HELPER COMPONENT COMPONENT): the helper's
# executable goes where orvo looks for it (libexec/orvo beside the build's
# orvo) and is installed with its manual page in an install component of its
# own, so that the package of orvo pulls in none of the helper's libraries.
function(orvo_install_helper_program helper)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  include(GNUInstallDirs)
  set_target_properties(${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/libexec/orvo")
  install(TARGETS ${helper} RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/orvo" COMPONENT ${arg_COMPONENT})
  install(FILES "${PROJECT_SOURCE_DIR}/docs/${helper}.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
          COMPONENT ${arg_COMPONENT})
endfunction()
