# What every target of ours is built with, as interface targets to link, so
# that our warnings, -Werror and instrumentation stay on our own code and never
# reach third-party code built in the same tree.
#
#   orvo_warnings    -Wall -Wextra, and -Werror under ORVO_WERROR
#   orvo_sanitizers  ASan + UBSan under ORVO_SANITIZE; ThreadSanitizer under
#                    ORVO_TSAN; libFuzzer's coverage instrumentation under
#                    ORVO_FUZZ
#   orvo_options     both of the above and C++20: what a target links

add_library(orvo_warnings INTERFACE)
target_compile_options(orvo_warnings INTERFACE -Wall -Wextra)
if(ORVO_WERROR)
  target_compile_options(orvo_warnings INTERFACE -Werror)
endif()

add_library(orvo_sanitizers INTERFACE)
if(ORVO_SANITIZE)
  target_compile_options(orvo_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(orvo_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(ORVO_TSAN)
  if(ORVO_SANITIZE)
    message(FATAL_ERROR "ORVO_TSAN and ORVO_SANITIZE cannot be combined: the runtimes exclude each other")
  endif()
  target_compile_options(orvo_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(orvo_sanitizers INTERFACE -fsanitize=thread)
  # In every target: an executable defines the function itself, and a static
  # library's copy is never pulled in beside it.
  target_sources(orvo_sanitizers INTERFACE ${CMAKE_CURRENT_LIST_DIR}/tsan_suppressions.cpp)
endif()
if(ORVO_FUZZ)
  # Every library gets coverage instrumentation so the fuzzers can steer into
  # it; only the fuzz targets link the libFuzzer driver.
  target_compile_options(orvo_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

add_library(orvo_options INTERFACE)
target_compile_features(orvo_options INTERFACE cxx_std_20)
target_link_libraries(orvo_options INTERFACE orvo_warnings orvo_sanitizers)
