# Warnings for our own code, treated as errors. JUCE's headers are included as
# system headers (see VelaJuce.cmake), so its own warnings do not count.
add_library(vela_warnings INTERFACE)
add_library(vela::warnings ALIAS vela_warnings)

target_compile_options(vela_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunused -Wsign-compare -Wimplicit-fallthrough -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
