function(tessaloom_set_warnings target)
  target_compile_options(${target} INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor>
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  option(TESSALOOM_WERROR "Treat warnings in our code as errors" OFF)
  if(TESSALOOM_WERROR)
    target_compile_options(${target} INTERFACE -Werror)
  endif()
endfunction()
