# Helpers for tests, fuzz targets and benchmarks.

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

find_program(VELA_XVFB_RUN xvfb-run)

# What `make tsan` builds: every test executable that runs threads of its own.
add_custom_target(vela_thread_tests)

# vela_add_test(NAME SOURCES src... [LIBS lib...] [DISPLAY] [TIMEOUT s] [THREADS [THREAD_TESTS filter]])
# One GoogleTest executable registered as one ctest test, with the test support (tests/support)
# on its include path. DISPLAY runs it under xvfb-run.
# THREADS labels it "threads", so that `make tsan` runs it under ThreadSanitizer; THREAD_TESTS
# is then the GoogleTest filter of the cases that run threads, and only those run there.
function(vela_add_test name)
    cmake_parse_arguments(ARG "DISPLAY;THREADS" "TIMEOUT;THREAD_TESTS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vela_test_support GTest::gtest GTest::gtest_main vela::warnings)
    if(ARG_DISPLAY AND VELA_XVFB_RUN)
        add_test(NAME ${name} COMMAND ${VELA_XVFB_RUN} -a $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(ARG_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_THREADS)
        set_tests_properties(${name} PROPERTIES LABELS threads)
        add_dependencies(vela_thread_tests ${name})
        if(ARG_THREAD_TESTS AND VELA_SANITIZE_THREADS)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_FILTER=${ARG_THREAD_TESTS}")
        endif()
    endif()
endfunction()

# vela_add_fuzzer(NAME SOURCES src... [LIBS lib...] [SEEDS dir] [SECONDS n])
# A libFuzzer target, built only with clang. ctest runs it for a few seconds from a
# copy of the seed folder, so the source tree is never written. `make fuzz` runs every
# fuzzer for longer and merges what it finds into the seed folder, the corpus kept in
# the repository (the list of fuzzers is <build>/fuzzers.list).
add_custom_target(vela_fuzzers)
function(vela_add_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 10)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vela::warnings)
    set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
    if(ARG_SEEDS)
        set(copy_seeds "cp -R '${ARG_SEEDS}/.' '${corpus}/' &&")
    endif()
    add_test(NAME ${name}
        COMMAND sh -c "rm -rf '${corpus}' && mkdir -p '${corpus}' && ${copy_seeds} \"$0\" -max_total_time=${ARG_SECONDS} -rss_limit_mb=4096 -print_final_stats=1 '${corpus}'"
                $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    add_dependencies(vela_fuzzers ${name})
    set_property(GLOBAL APPEND PROPERTY VELA_FUZZER_LIST "${name}\t$<TARGET_FILE:${name}>\t${ARG_SEEDS}\n")
endfunction()

# vela_add_benchmark(NAME SOURCES src... [LIBS lib...])
# A Google Benchmark executable bench_NAME in <build>/bench, with the test support (tests/support)
# on its include path; `make bench` runs them all.
if(NOT TARGET vela_benchmarks)
    add_custom_target(vela_benchmarks)
endif()
function(vela_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} vela_test_support benchmark::benchmark benchmark::benchmark_main vela::warnings)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    add_dependencies(vela_benchmarks bench_${name})
endfunction()

# vela_add_tool(NAME SOURCES src... [LIBS lib...])
# A command-line tool in <build>/bin, installed to ~/.local/bin by `make install`.
function(vela_add_tool name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vela::warnings)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endfunction()
