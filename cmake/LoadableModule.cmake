# tessaloom_add_module(NAME SOURCES...) adds one of the program's loadable
# modules: built beside the program, installed where the loader looks
# (platform/mediamodule/moduleloader.cpp), only its entry point seen from
# outside and its calls bound inside it. Link it with
# target_link_libraries(NAME PRIVATE ...).
function(tessaloom_add_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE tessaloom_options)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tessaloom)
endfunction()
