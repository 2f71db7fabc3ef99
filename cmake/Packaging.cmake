# `cmake --build build --target package` makes a Debian package of the
# designer, tessaloom_VERSION_ARCH.deb, from the install rules: CPack's DEB
# generator, so the package holds exactly what `cmake --install` installs.
# The libraries it links are found by dpkg-shlibdeps (the package names of
# the release it is built on); what it loads by name (Qt's platform plugins,
# GStreamer's plugins) is named here. The desktop caches are refreshed by the
# triggers of shared-mime-info, desktop-file-utils and the icon theme.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessaloom developers <developers@tessaloom.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screensaver designer for pictures, logo, video and sound")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessaloom composes a screensaver without programming: background pictures\n"
  "with transitions, a video clip or a floating or circling logo over them,\n"
  "and a playlist of sounds. It builds a single-file screensaver that is\n"
  "itself the program showing it, a zip archive holding it, or a setup\n"
  "package that installs it, for Linux and for Windows.\n"
  "\n"
  "The command line builds the same files without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# More clip codecs, and the patches WildMIDI plays MIDI with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-libav, freepats")
# Modules, templates and data belong to the package alone.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# A package installs into /usr: the build's own prefix (/usr/local by
# default) is for `cmake --install` alone.
set(CPACK_SET_DESTDIR OFF)
include(CPack)
