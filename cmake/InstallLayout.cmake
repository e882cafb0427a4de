# Where an installed site keeps each part, relative to the install prefix (GNUInstallDirs), so that
# `cmake --install build --prefix DIR` gives a tree that works wherever DIR is:
#
#   bin/ordemservico-host, bin/suitedb
#   lib/<multiarch>/ordemservico/libordemservico.so     (lib/ordemservico outside the prefix /usr)
#   share/ordemservico/translations/ordemservico_<lang>.qm
#   share/doc/ordemservico/README.md, examples/ordemservico.ini
#   etc/ordemservico/ordemservico.ini                  (written by the site; /etc for the prefix /usr)
#
# The programs find the others from their own folder: the paths from bin/ are compiled in.
include(GNUInstallDirs)
set(ORDEMSERVICO_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/ordemservico)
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
