option(TESSALOOM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(tessaloom_set_sanitizers target)
  if(TESSALOOM_SANITIZE)
    target_compile_options(${target} INTERFACE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
      # GCC's bounds warnings see the sanitizers' instrumentation as accesses
      # and report false positives; the plain build keeps them, and the
      # sanitizer itself checks every access at run time.
      $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow>)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
