#!/usr/bin/env bash
# A private database server for the tests and the benchmark.
#
#   pg-test-server.sh start INFO_FILE   starts a server, writes INFO_FILE
#   pg-test-server.sh restart INFO_FILE stops and starts the same server
#   pg-test-server.sh stop INFO_FILE    stops it and removes its folder
#
# The server keeps its data in a new temporary folder and listens only on a
# Unix socket in that folder (no TCP port). It runs as an unprivileged
# system user: the server refuses to run as root, so when this script runs
# as root it creates the user "carstest" (if missing) and runs the server
# as that user. INFO_FILE receives shell assignments the tests read:
#   PGTEST_DIR      the server's folder (its socket is there too)
#   PGTEST_SOCKET   the socket folder, for host=
#   PGTEST_PORT     the port number the socket file is named by
#   PGTEST_USER     a superuser that logs in without a password
#   PGTEST_DB       a database made for the tests
#   PGTEST_PWUSER   a role that must log in with PGTEST_PASSWORD
# Any failure ends the script with a non-zero status, so that the tests that
# need the server fail instead of being skipped.
set -euo pipefail

action=${1:?usage: pg-test-server.sh start|restart|stop INFO_FILE}
info=${2:?usage: pg-test-server.sh start|restart|stop INFO_FILE}
bindir=${PG_BINDIR:-}
if [ -z "$bindir" ]; then
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && bindir=$d
  done
fi
[ -x "$bindir/initdb" ] || { echo "pg-test-server: no initdb found (install postgresql)" >&2; exit 1; }

port=5432
dbuser=carstest

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$dbuser" -- "$@"
  else
    "$@"
  fi
}

start_server() {
  local dir=$1
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c port=$port -c unix_socket_directories='$dir' -c max_connections=40 -c shared_buffers=64MB" \
    start >/dev/null || { cat "$dir/server.log" >&2; return 1; }
}

stop_server() {
  local dir=$1
  [ -d "$dir/data" ] || return 0
  as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
}

case $action in
  start)
    if [ -f "$info" ]; then
      # A server left over from an interrupted run.
      # shellcheck disable=SC1090
      (. "$info"; stop_server "$PGTEST_DIR"; rm -rf "$PGTEST_DIR") || true
      rm -f "$info"
    fi
    if [ "$(id -u)" -eq 0 ]; then
      dbuser=carstest
      id -u "$dbuser" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$dbuser"
    else
      dbuser=$(id -un)
    fi
    dir=$(mktemp -d /tmp/cars-pgtest.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown "$dbuser" "$dir"
    as_server "$bindir/initdb" -D "$dir/data" -U "$dbuser" -A trust -E UTF8 --locale=C.UTF-8 \
      --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # Password logins for one role, so that a wrong password can be tested;
    # every other role is trusted on the private socket.
    cat > "$dir/hba" <<HBA
local all carspw scram-sha-256
local all all trust
HBA
    as_server cp "$dir/hba" "$dir/data/pg_hba.conf"
    start_server "$dir"
    psql=("$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U "$dbuser")
    "${psql[@]}" -d postgres -c "CREATE DATABASE cars_test" \
      -c "CREATE ROLE carspw LOGIN PASSWORD 'pw-of-carspw-7781'" >/dev/null
    "${psql[@]}" -d cars_test -c "GRANT ALL ON SCHEMA public TO carspw" >/dev/null
    cat > "$info" <<INFO
PGTEST_DIR=$dir
PGTEST_SOCKET=$dir
PGTEST_PORT=$port
PGTEST_USER=$dbuser
PGTEST_DB=cars_test
PGTEST_PWUSER=carspw
PGTEST_PASSWORD=pw-of-carspw-7781
PGTEST_BINDIR=$bindir
INFO
    ;;
  restart)
    # shellcheck disable=SC1090
    . "$info"
    dbuser=$PGTEST_USER
    stop_server "$PGTEST_DIR"
    start_server "$PGTEST_DIR"
    ;;
  stop)
    [ -f "$info" ] || exit 0
    # shellcheck disable=SC1090
    . "$info"
    dbuser=$PGTEST_USER
    stop_server "$PGTEST_DIR"
    rm -rf "$PGTEST_DIR" "$info"
    ;;
  *)
    echo "usage: pg-test-server.sh start|restart|stop INFO_FILE" >&2
    exit 2
    ;;
esac
