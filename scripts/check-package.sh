#!/usr/bin/env bash
# Builds the Debian package from the build folder (cpack) and checks it with dpkg-deb: the files it
# installs and where, their modes, and the dependencies it declares. CI runs it after the tests; it
# installs nothing on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
fail() {
    echo "Pacote: $*" >&2
    exit 1
}

rm -f "$build_dir"/ordemservico_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/ordemservico_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack não gerou um pacote ordemservico_*.deb"
deb=${debs[0]}

# The files, with the plug-in's folder as /usr/lib/ordemservico whether or not it is multiarch.
contents=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ { print $1, $6 }' <<<"$contents" |
    sed -E 's#\./usr/lib/[a-z0-9_]+-linux-gnu[a-z0-9_]*/ordemservico/#./usr/lib/ordemservico/#' | sort)
expected=$(sort <<'LIST'
-rwxr-xr-x ./usr/bin/ordemservico-host
-rwxr-xr-x ./usr/bin/suitedb
-rw-r--r-- ./usr/lib/ordemservico/libordemservico.so
-rw-r--r-- ./usr/share/applications/ordemservico.desktop
-rw-r--r-- ./usr/share/doc/ordemservico/README.md
-rw-r--r-- ./usr/share/doc/ordemservico/examples/ordemservico.ini
-rw-r--r-- ./usr/share/ordemservico/translations/ordemservico_en.qm
-rw-r--r-- ./usr/share/ordemservico/translations/ordemservico_es.qm
LIST
)
[ "$files" = "$expected" ] || fail "arquivos diferentes do esperado:
$(diff <(echo "$expected") <(echo "$files") || true)"
! awk '{ print $6 }' <<<"$contents" | grep -vE '^\./(usr/)?$|^\./usr/(bin|lib|share)(/|$)' ||
    fail "há arquivos fora de /usr/bin, /usr/lib e /usr/share"
! awk '{ print $2 }' <<<"$contents" | grep -v '^root/root$' || fail "há arquivos que não são de root"

# What the programs link (from dpkg-shlibdeps) and what they load at run time.
depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 libpq5 libsqlite3-0 \
    fonts-liberation2 libcups2; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "falta a dependência $package em: $depends"
done
[ "$(dpkg-deb --field "$deb" Package)" = ordemservico ] || fail "nome do pacote"
# Nothing but the control and checksum files: no maintainer script, no configuration file, so removing
# the package leaves nothing of it.
scripts=$(dpkg-deb --info "$deb" |
    awk '$2 == "bytes," && $4 == "lines" { name = $5 == "*" ? $6 : $5; if (name !~ /^(control|md5sums)$/) print name }')
[ -z "$scripts" ] || fail "o pacote traz $scripts"

[ -n "$(dpkg-deb --field "$deb" Architecture)" ] || fail "sem arquitetura"
echo "Pacote verificado: $deb"
echo "Depends: $depends"
