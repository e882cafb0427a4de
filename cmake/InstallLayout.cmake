# Where an installed site keeps each part, relative to the install prefix (GNUInstallDirs), so that
# `cmake --install build --prefix DIR` gives a tree that works wherever DIR is:
#
#   bin/ordemservico-host, bin/suitedb
#   lib/<multiarch>/ordemservico/libordemservico.so     (lib/ordemservico where there is no multiarch)
#   share/ordemservico/translations/ordemservico_<lang>.qm
#   share/doc/ordemservico/README.md, examples/ordemservico.ini
#   etc/ordemservico/ordemservico.ini                  (written by the site; /etc for the prefix /usr)
#
# The programs find the others from their own folder: the paths from bin/ are compiled in.
include(GNUInstallDirs)
set(ORDEMSERVICO_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/ordemservico)
if(CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
    # Debian's multiarch folder whatever prefix the build folder has: the package goes under /usr all
    # the same, and a library in /usr/lib/ordemservico would get ldconfig scripts that it has no use for
    # (it is dlopen()ed by its path).
    set(ORDEMSERVICO_PLUGIN_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/ordemservico)
endif()
set(ORDEMSERVICO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ordemservico)
set(ORDEMSERVICO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ordemservico)

# The path from bin/ to `dir`, both relative to the prefix.
function(project_path_from_bin var dir)
    file(RELATIVE_PATH path /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${dir})
    set(${var} ${path} PARENT_SCOPE)
endfunction()
project_path_from_bin(ORDEMSERVICO_PLUGIN_FROM_BIN ${ORDEMSERVICO_PLUGIN_DIR})
project_path_from_bin(ORDEMSERVICO_DATA_FROM_BIN ${ORDEMSERVICO_DATA_DIR})
project_path_from_bin(ORDEMSERVICO_SYSCONF_FROM_BIN ${CMAKE_INSTALL_SYSCONFDIR})
set(ORDEMSERVICO_LAYOUT_DEFINITIONS
    ORDEMSERVICO_PLUGIN_FROM_BIN="${ORDEMSERVICO_PLUGIN_FROM_BIN}"
    ORDEMSERVICO_DATA_FROM_BIN="${ORDEMSERVICO_DATA_FROM_BIN}"
    ORDEMSERVICO_SYSCONF_FROM_BIN="${ORDEMSERVICO_SYSCONF_FROM_BIN}")
