# The setup core's files, listed once for the host build and the Windows one.
set(TESSALOOM_SETUPCORE_SOURCES
  plainname.cpp
  entryname.cpp
  containercheck.cpp
  installflow.cpp
)
