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

# orvo_tests(LIBS...): every *_test.cpp in the directory becomes a test program
# of its own, linked to the given libraries and GoogleTest. A file named
# *_icu_test.cpp also links ICU, which serves only as an independent reference.
function(orvo_tests)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  get_filename_component(dir "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(src IN LISTS tests)
    get_filename_component(stem "${src}" NAME_WE)
    set(target "${dir}_${stem}")
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main orvo_options)
    if(stem MATCHES "_icu_test$")
      target_link_libraries(${target} PRIVATE ICU::uc ICU::i18n)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ORVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
