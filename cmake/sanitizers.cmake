# -DPRIJEM_SANITIZE=ON builds everything (libraries, program, tools, tests) with AddressSanitizer
# and UndefinedBehaviorSanitizer; any undefined behaviour found stops the process.
# scripts/test.sh runs the whole suite a second time in such a Debug build.
option(PRIJEM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PRIJEM_SANITIZE)
  set(PRIJEM_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  add_compile_options(${PRIJEM_SANITIZE_FLAGS})
  add_link_options(${PRIJEM_SANITIZE_FLAGS})
endif()
