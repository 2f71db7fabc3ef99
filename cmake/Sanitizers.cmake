option(TESSALOOM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(tessaloom_set_sanitizers target)
  if(TESSALOOM_SANITIZE)
    target_compile_options(${target} INTERFACE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
