# The screen core's files, listed once for the host build and the Windows one.
set(TESSALOOM_SCENECORE_SOURCES
  schedule.cpp
  motion.cpp
  placement.cpp
  logopath.cpp
  designblock.cpp
  containerindex.cpp
  scaling.cpp
  bitfields.cpp
  alpha.cpp
  pacing.cpp
  engineargs.cpp
  inputrule.cpp
  playlist.cpp
  soundkind.cpp
  bmplayout.cpp
)
