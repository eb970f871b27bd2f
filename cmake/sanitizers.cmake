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

# -DPRIJEM_TSAN=ON builds with ThreadSanitizer (it cannot be combined with the above).
# scripts/test.sh builds the suites that run work on threads of their own this way and runs them
# once more; tsan.supp lists what is reported inside the uninstrumented Qt and MariaDB libraries.
option(PRIJEM_TSAN "Build with ThreadSanitizer" OFF)
if(PRIJEM_TSAN)
  if(PRIJEM_SANITIZE)
    message(FATAL_ERROR "PRIJEM_TSAN and PRIJEM_SANITIZE cannot be combined")
  endif()
  set(PRIJEM_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${PRIJEM_TSAN_FLAGS})
  add_link_options(${PRIJEM_TSAN_FLAGS})
endif()
