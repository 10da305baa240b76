# The Debian package of the calculator, made by CPack from what `cmake --install` places:
# `cpack -G DEB` in a build directory. Its dependencies are computed from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <quorvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-line desktop calculator")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel takes a whole arithmetic expression typed on one line, such as
2pi * sqrt(2) or sum(i; 1; 100; i^2), calculates it on a thread of its own
and shows the result with the number of decimal places you choose. A status
line reports every stage and every error, earlier expressions are recalled
with Up and Down, and two buttons paste an expression from the clipboard and
copy the result to it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvel.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SQLite is opened at run time, when the profile is first used, so the binaries do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqlite3-0")
# The message bus library likewise, and only while the desktop's accessibility is on: screen readers
# reach the windows through it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdbus-1-3")
include(CPack)
