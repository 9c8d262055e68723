# The Debian package, made by `cpack -G DEB` in a configured build tree (scripts/package builds
# it in Release and checks it with lintian). Its Depends come from dpkg-shlibdeps alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <dev@quorvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-text notes in labelled sections")
set(CPACK_PACKAGE_DESCRIPTION "\
Quorvel keeps notes in ordinary text files, notebook documents, each divided
into labelled sections that open with a header line [#label]. Its window shows
the tree of the documents and their labels beside the selected label's text;
what is typed is written back into its section on moving on.

Every change of a file is atomic, so a crash or a full disk never leaves a cut
file. Documents may use CR LF or LF line breaks, in UTF-8 or code page 936.

The package also holds quorvel-notes, which gives scripts and the terminal the
same notebooks: list, read, save, rename and delete labels, make and restore
backups, and read and write the settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in Chinese like the rest of the window; English without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
