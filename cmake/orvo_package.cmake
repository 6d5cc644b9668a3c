# orvo_add_package(DIR [USES DIRS...]): adds the package in DIR, which may use
# the packages in DIRS; the top CMakeLists.txt names every package so, which
# makes it the one place that says what uses what. The library of a package
# is orvo_ and its folder's name (internal/text: orvo_text; orvo-libvirt:
# orvo_libvirt).
function(orvo_add_package dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvo_add_package(${dir}): ${arg_UNPARSED_ARGUMENTS} given before USES")
  endif()
  set(ORVO_PACKAGE_USES "")
  foreach(used IN LISTS arg_USES)
    get_filename_component(name "${used}" NAME)
    string(REGEX REPLACE "^orvo-" "" name "${name}")
    string(REPLACE "-" "_" name "${name}")
    list(APPEND ORVO_PACKAGE_USES "orvo_${name}")
  endforeach()
  # The package's folder sees ORVO_PACKAGE_USES: the libraries of what it uses.
  add_subdirectory(${dir})
endfunction()

# orvo_package(NAME [LIBS...]): one static library per source directory, holding
# every .cpp file in it, linked to the packages orvo_add_package says it uses
# and to LIBS from outside the project. Kept as a glob so that a new file
# needs no list edit. Its headers are C++20, so whoever includes them is built
# as C++20 too.
function(orvo_package name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ORVO_PACKAGE_USES} ${ARGN} PRIVATE orvo_options)
    target_compile_features(${name} PUBLIC cxx_std_20)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ORVO_PACKAGE_USES} ${ARGN})
    target_compile_features(${name} INTERFACE cxx_std_20)
  endif()
endfunction()

# orvo_tests(LIBS... [LABEL name]): every *_test.cpp in the directory becomes a
# test program of its own, linked to the given libraries and GoogleTest. A
# file named *_icu_test.cpp also links ICU, which serves only as an
# independent reference. With LABEL, the tests carry that label (ctest -L)
# and the programs are built by the target <name>_tests.
function(orvo_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LABEL" "")
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  get_filename_component(dir "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(src IN LISTS tests)
    get_filename_component(stem "${src}" NAME_WE)
    set(target "${dir}_${stem}")
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main
      orvo_options)
    if(stem MATCHES "_icu_test$")
      target_link_libraries(${target} PRIVATE ICU::uc ICU::i18n)
    endif()
    set(labels "")
    if(arg_LABEL)
      set(labels LABELS ${arg_LABEL})
      orvo_label_target(${arg_LABEL} ${target})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ORVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${labels})
  endforeach()
endfunction()

# orvo_label_target(name targets...): the target <name>_tests builds these.
function(orvo_label_target name)
  if(NOT TARGET ${name}_tests)
    add_custom_target(${name}_tests)
  endif()
  add_dependencies(${name}_tests ${ARGN})
endfunction()
