#!/usr/bin/env bash
# Makes every picture of the workshop guide (docs/guia/imagens) again, from a fresh demo database, with
# the program itself on Qt's offscreen platform: the list through the host's --screenshot, the editor,
# the requested-service dialog, the closing dialog and the preview through ordemservico-pictures, and a
# printed page with its tyre check-list through the host's --print-orders and pdftoppm. Run it again
# whenever a screen changes, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=docs/guia/imagens
[ -d "$build_dir" ] || bash scripts/setup.sh
cmake --build "$build_dir" -j2 --target ordemservico ordemservico-host ordemservico-pictures suitedb_cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A screen of an office workstation: the windows open maximised on it.
cat >"$work/tela.json" <<'EOF'
{ "screens": [ { "name": "tela", "x": 0, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96 } ] }
EOF
export QT_QPA_PLATFORM="offscreen:configfile=$work/tela.json"
export LC_ALL=C.UTF-8
# The program's numbers as a Brazilian workstation shows them (1.234,5): Qt takes the name from the
# environment, the system needs no such locale installed.
program() { env -u LC_ALL LANG=C.UTF-8 LC_NUMERIC=pt_BR.UTF-8 "$@"; }

"$build_dir/suitedb/suitedb" create --path "$work/demo.db" >/dev/null
# Runs a step of the program; what it said is shown only when it failed.
step() {
    program "$@" 2>"$work/log" || { grep -v 'does not support' "$work/log" >&2; exit 1; }
}
step "$build_dir/bin/ordemservico-host" --db "$work/demo.db" --screenshot "$work/lista.png"
step "$build_dir/bin/ordemservico-pictures" --db "$work/demo.db" --out "$work" >"$work/order"
order=$(cat "$work/order")
step "$build_dir/bin/ordemservico-host" --db "$work/demo.db" --print-orders "$order" --pdf "$work/ordem.pdf"

# The page of the print that holds a tyre check-list (its axle view).
pages=$(pdfinfo "$work/ordem.pdf" | awk '/^Pages:/ {print $2}')
page=""
for p in $(seq 1 "$pages"); do
    text=$(pdftotext -f "$p" -l "$p" "$work/ordem.pdf" -)
    if grep -q -E 'Check-List .*Pneus' <<<"$text"; then
        page=$p
        break
    fi
done
[ -n "$page" ] || { echo "A impressão da ordem $order não tem check-list de pneus." >&2; exit 1; }
pdftoppm -png -r 80 -f "$page" -l "$page" -singlefile "$work/ordem.pdf" "$work/impressao"

mkdir -p "$out"
for picture in lista editor servico-solicitado encerramento visualizacao impressao; do
    if command -v pngquant >/dev/null; then
        pngquant --force --skip-if-larger --strip --quality 70-95 --output "$out/$picture.png" \
            "$work/$picture.png" || cp "$work/$picture.png" "$out/$picture.png"
    else
        cp "$work/$picture.png" "$out/$picture.png"
    fi
    echo "$out/$picture.png: $(($(stat -c %s "$out/$picture.png") / 1024)) KB"
done
