#!/usr/bin/env bash
# A throw-away print server (CUPS) with a queue that writes every job it prints as a file: for the
# tests, and to print by hand without a printer. It listens only on 127.0.0.1, on a port of its own,
# and keeps its configuration, spool and logs in its own folder; the machine's print server, if any,
# is left alone.
#
#   bash scripts/cups-test-server.sh [--port N]   starts it with the queue "Oficina" (the default)
#                                                  and prints what to export
#   bash scripts/cups-test-server.sh stop          stops it and removes its folder
#   bash scripts/cups-test-server.sh config FOLDER PORT
#                                                  only writes the configuration (the tests start
#                                                  cupsd themselves: cupsd -f -c FOLDER/cupsd.conf
#                                                  -s FOLDER/cups-files.conf)
#
# A queue prints to the folder its device names: `lpadmin -p NAME -E -v pdffile:FOLDER/jobs` puts
# each job there as JOB.pdf, the document exactly as the server received it, with JOB.txt beside it
# (title, user, copies, options). The folder is FOLDER/jobs for the queues this script makes.
set -euo pipefail

write_config() {
    local folder=$1 port=$2
    local user group
    if [ "$(id -u)" -eq 0 ]; then
        # The server refuses to run jobs as root; its own processes run as lp. The backend below is
        # private to root, so the server runs it as root and it can write into this folder.
        user=lp
        group=lp
    else
        user=$(id -un)
        group=$(id -gn)
    fi
    # Nobody is asked to log in (see the policy below); the server only wants a group of its own.
    local system_group=root
    [ "$group" = root ] && system_group=adm
    mkdir -p "$folder"/{spool/tmp,cache,state,log,jobs,ppd,bin/backend}
    chmod 0755 "$folder" "$folder/bin" "$folder/bin/backend"
    ln -sfn /usr/lib/cups/daemon "$folder/bin/daemon"
    [ -d /usr/lib/cups/filter ] && ln -sfn /usr/lib/cups/filter "$folder/bin/filter"
    cat >"$folder/bin/backend/pdffile" <<'EOF'
#!/bin/sh
# Writes the job's document into the folder the device names (pdffile:FOLDER) as JOB.pdf, whole
# (renamed into place at the end), and JOB.txt with what the job said of itself.
if [ $# -eq 0 ]; then
    echo 'direct pdffile "Unknown" "Arquivo PDF"'
    exit 0
fi
folder=${DEVICE_URI#pdffile:}
part="$folder/.$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$part"; else cat >"$part"; fi || exit 1
printf 'title=%s\nuser=%s\ncopies=%s\noptions=%s\n' "$3" "$2" "$4" "$5" >"$folder/$1.txt" || exit 1
mv "$part" "$folder/$1.pdf" || exit 1
exit 0
EOF
    chmod 0700 "$folder/bin/backend/pdffile"
    cat >"$folder/cupsd.conf" <<EOF
LogLevel warn
Listen 127.0.0.1:$port
Browsing No
DefaultShared No
WebInterface No
DefaultAuthType None
DefaultEncryption Never
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat >"$folder/cups-files.conf" <<EOF
ServerRoot $folder
ServerBin $folder/bin
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
ServerKeychain $folder/state/ssl
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
Printcap $folder/printcap
FileDevice No
User $user
Group $group
SystemGroup $system_group
EOF
}

folder=${CUPS_TEST_DIR:-${TMPDIR:-/tmp}/ordemservico-cups}

case "${1:-start}" in
config)
    [ $# -eq 3 ] || { echo "uso: $0 config PASTA PORTA" >&2; exit 2; }
    write_config "$2" "$3"
    ;;
stop)
    if [ -f "$folder/cupsd.pid" ]; then
        kill "$(cat "$folder/cupsd.pid")" 2>/dev/null || true
    fi
    rm -rf "$folder"
    ;;
start | --port)
    port=
    [ "${1:-}" = "--port" ] && port=${2:-}
    [ "${1:-}" = "start" ] && [ "${2:-}" = "--port" ] && port=${3:-}
    command -v cupsd >/dev/null || { echo "O servidor de impressão (cupsd) não está instalado: execute scripts/setup.sh." >&2; exit 1; }
    if [ -f "$folder/cupsd.pid" ] && kill -0 "$(cat "$folder/cupsd.pid")" 2>/dev/null; then
        port=$(cat "$folder/port")
    else
        if [ -z "$port" ]; then
            port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
        fi
        rm -rf "$folder"
        write_config "$folder" "$port"
        echo "$port" >"$folder/port"
        setsid /usr/sbin/cupsd -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" \
            </dev/null >"$folder/log/cupsd.out" 2>&1 &
        echo $! >"$folder/cupsd.pid"
        for _ in $(seq 1 100); do
            lpstat -h "127.0.0.1:$port" -r 2>/dev/null | grep -q "is running" && break
            sleep 0.2
        done
        lpadmin -h "127.0.0.1:$port" -p Oficina -E -v "pdffile:$folder/jobs" -D "Impressora de teste (PDF)"
        lpadmin -h "127.0.0.1:$port" -d Oficina
    fi
    echo "Servidor de impressão em 127.0.0.1:$port; os trabalhos ficam em $folder/jobs"
    echo "export CUPS_SERVER=127.0.0.1:$port IPP_PORT=$port"
    ;;
*)
    echo "uso: $0 [--port N] | stop | config PASTA PORTA" >&2
    exit 2
    ;;
esac
