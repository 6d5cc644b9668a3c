# Installation layout of orvo: the program, the shell completion scripts that
# the built program writes about itself, and the manual page.
#
# Included from the top-level CMakeLists.txt. Run as a script
# (cmake -DORVO=... -DORVO_SHELL=... -DOUT=... -P install.cmake) it writes one
# completion script; that mode is kept in this file so the generation and its
# install rules cannot drift apart.

if(CMAKE_SCRIPT_MODE_FILE)
  # A failing or silent `completion` command must stop the build: installing an
  # empty script would leave the shell without completion and nobody told.
  execute_process(
    COMMAND "${ORVO}" completion "${ORVO_SHELL}"
    OUTPUT_FILE "${OUT}.tmp"
    ERROR_VARIABLE err
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}.tmp")
    message(FATAL_ERROR "orvo completion ${ORVO_SHELL} failed (${rc}): ${err}")
  endif()
  file(SIZE "${OUT}.tmp" size)
  if(size EQUAL 0)
    file(REMOVE "${OUT}.tmp")
    message(FATAL_ERROR "orvo completion ${ORVO_SHELL} wrote nothing")
  endif()
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

include(GNUInstallDirs)

set(ORVO_COMPLETION_DIR "${PROJECT_BINARY_DIR}/completion")
# Written every time the program is linked, so the scripts can never be older
# than the program beside them, whichever target a build asked for. They come
# from the program itself and so always match its command tree; this needs a
# build that can run what it builds.
set(orvo_completion_commands COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVO_COMPLETION_DIR}")
foreach(shell IN ITEMS bash zsh fish)
  list(APPEND orvo_completion_commands
    COMMAND ${CMAKE_COMMAND} "-DORVO=$<TARGET_FILE:orvo>" -DORVO_SHELL=${shell}
            "-DOUT=${ORVO_COMPLETION_DIR}/orvo.${shell}" -P "${CMAKE_CURRENT_LIST_FILE}")
endforeach()
add_custom_command(TARGET orvo POST_BUILD ${orvo_completion_commands}
  COMMENT "Writing the bash, zsh and fish completion scripts"
  VERBATIM)

# Everything but the libvirt helper (its own component, see orvo-libvirt/)
# belongs to the package "orvo".
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME orvo)

install(TARGETS orvo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The places each shell searches on its own, so that installing the package is
# all a user has to do.
install(FILES "${ORVO_COMPLETION_DIR}/orvo.bash"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME orvo)
install(FILES "${ORVO_COMPLETION_DIR}/orvo.zsh"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/site-functions" RENAME _orvo)
install(FILES "${ORVO_COMPLETION_DIR}/orvo.fish"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" RENAME orvo.fish)

install(FILES "${PROJECT_SOURCE_DIR}/docs/orvo.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
