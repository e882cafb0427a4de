# What `cmake --install` lays out for a site (see InstallLayout.cmake), and its Debian package:
# `cpack -G DEB` in the build folder, or `cmake --build build --target package`.
#
# The programs and the plug-in link no shared library of the project, so the installed files carry
# no RPATH at all (CMake drops the build tree's on install); they find one another from bin/.
target_compile_definitions(platform_ui PRIVATE ${ORDEMSERVICO_LAYOUT_DEFINITIONS})

install(TARGETS ordemservico-host suitedb_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# dlopen()ed, never executed: no execute bit, as for every shared library of a package.
install(TARGETS ordemservico LIBRARY DESTINATION ${ORDEMSERVICO_PLUGIN_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The forms' translations are compiled into the plug-in too; a file here is taken first, so a site
# can receive a corrected translation without a new plug-in.
get_property(qm_files GLOBAL PROPERTY PROJECT_TRANSLATION_FILES)
install(FILES ${qm_files} DESTINATION ${ORDEMSERVICO_DATA_DIR}/translations)
install(FILES README.md DESTINATION ${ORDEMSERVICO_DOC_DIR})
install(FILES packaging/ordemservico.ini DESTINATION ${ORDEMSERVICO_DOC_DIR}/examples)
install(FILES packaging/ordemservico.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_PACKAGE_NAME ordemservico)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ordem Serviço: ordens de serviço de manutenção da frota")
set(CPACK_PACKAGE_DESCRIPTION "A tela Ordem Serviço da suíte (libordemservico.so), o programa que a abre \
(ordemservico-host) e a ferramenta do banco da suíte (suitedb).")
set(CPACK_PACKAGE_CONTACT "Equipe Ordem Serviço <ordemservico@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the files link (Qt 6, libpq5, libsqlite3-0, the C++ runtime) come from dpkg-shlibdeps;
# what they only load at run time is named here: the reports' font, and CUPS, which Qt's print
# support loads for the printers of the print dialog.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libcups2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-15-orafce")
# No maintainer script (CPack adds ldconfig calls only for a library in /usr/lib or right under it,
# see InstallLayout.cmake) and no file in /etc: `dpkg -r` leaves nothing of the package.
include(CPack)
