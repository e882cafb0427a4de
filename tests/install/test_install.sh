#!/usr/bin/env bash
# The installed tree on its own: `cmake --install` into a temporary prefix, the tree moved elsewhere
# (it must work from any prefix), and its programs run headless from there with the workstation's
# settings in the tree's etc/ordemservico: a demo database, a screenshot of the workbench, a print to
# PDF. The dynamic loader's trace shows that the host took the installed plug-in and that nothing
# was looked for or loaded in the build tree.
#
#   test_install.sh CMAKE BUILD_DIR
set -euo pipefail
cmake_command=$1
build=$(cd "$2" && pwd -P)
work=$(mktemp -d)
trap '[ -n "${KEEP_INSTALL_TEST:-}" ] || rm -rf "$work"' EXIT
fail() {
    echo "FALHOU: $*" >&2
    exit 1
}

"$cmake_command" --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/site"
site=$work/site

for file in bin/ordemservico-host bin/suitedb share/ordemservico/translations/ordemservico_es.qm \
    share/ordemservico/translations/ordemservico_en.qm share/doc/ordemservico/README.md \
    share/doc/ordemservico/examples/ordemservico.ini share/applications/ordemservico.desktop; do
    [ -f "$site/$file" ] || fail "$file não foi instalado"
done
plugin=$(find "$site/lib" -name libordemservico.so)
[ "$(echo "$plugin" | grep -c .)" = 1 ] || fail "libordemservico.so em lib/: '$plugin'"
[ "$(basename "$(dirname "$plugin")")" = ordemservico ] || fail "o plug-in fora de lib/.../ordemservico: $plugin"
for file in "$site/bin/ordemservico-host" "$site/bin/suitedb" "$plugin"; do
    ! readelf -d "$file" | grep -E 'RPATH|RUNPATH' | grep -v '\$ORIGIN' ||
        fail "$file procura bibliotecas fora da sua árvore"
done
# The sample holds settings only as comments: an installed workstation runs on its defaults.
uncommented=$(grep -vE '^[[:space:]]*(;|\[|$)' "$site/share/doc/ordemservico/examples/ordemservico.ini" || true)
[ -z "$uncommented" ] || fail "configuração não comentada no exemplo: $uncommented"

# The workstation's settings where an installed tree keeps them; the host runs with no --db, from a
# folder where a default demo.db would land.
"$site/bin/suitedb" create --path "$work/oficina.db" --orders 30 --seed 7 >/dev/null
mkdir -p "$site/etc/ordemservico" "$work/cwd"
sed -e 's|^;Database=service=oficina$|Database='"$work"'/oficina.db|' -e 's|^;User=JOAO$|User=DEMO|' \
    "$site/share/doc/ordemservico/examples/ordemservico.ini" >"$site/etc/ordemservico/ordemservico.ini"
grep -q "^Database=$work/oficina.db" "$site/etc/ordemservico/ordemservico.ini" || fail "exemplo sem a linha Database"

cd "$work/cwd"
QT_QPA_PLATFORM=offscreen LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/screen.ld" \
    "$site/bin/ordemservico-host" --screenshot "$work/tela.png" 2>"$work/screen.err" ||
    fail "a tela não abriu: $(cat "$work/screen.err")"
[ ! -e demo.db ] || fail "o host não leu a configuração da estação (criou demo.db)"
[ "$(head -c 8 "$work/tela.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "tela.png não é PNG"
grep -q "calling init: $plugin\$" "$work"/screen.ld.* || fail "o host não carregou $plugin"

env -u DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/print.ld" \
    "$site/bin/ordemservico-host" --print-orders 2,1 --pdf "$work/ordens.pdf" 2>"$work/print.err" ||
    fail "a impressão falhou: $(cat "$work/print.err")"
text=$(pdftotext "$work/ordens.pdf" -)
grep -q "Ordem de Serviço: 2$" <<<"$text" || fail "ordens.pdf sem a Ordem de Serviço 2"

! grep -F "$build" "$work"/*.ld.* || fail "um programa instalado procurou ou carregou algo na pasta de build"
echo "Árvore instalada: tela e impressão OK"
