# Helpers that drive the real program under an X server (Xvfb), as a user
# does: the program runs in a folder of its own with a "cars.mdb" made by
# the sqlite3 shell, xdotool moves the mouse and types, and every value is
# read back with the sqlite3 shell. Waits poll for what must happen; the
# limit only ends a test whose program never gets there.
#
# Sourced by the test scripts. Needs: PROGRAM (the program's path),
# SQLITE3, and DISPLAY set (xvfb-run).

set -u

WAIT_LIMIT=${WAIT_LIMIT:-120}   # seconds; a failure, never a timing
SHOTS=${SHOTS:-}                # a folder: screenshots are kept there
failures=0
app_pid=
work=

fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}

# wait_for CONDITION...: runs the command until it succeeds.
wait_for() {
    local waited=0
    until "$@"; do
        sleep 0.1
        waited=$((waited + 1))
        if [ "$waited" -ge $((WAIT_LIMIT * 10)) ]; then
            return 1
        fi
    done
}

# start_program SQL...: a fresh folder with cars.mdb made of the statements,
# the program started in it, its window found and active.
start_program() {
    work=$(mktemp -d)
    local sql
    for sql in "$@"; do
        "$SQLITE3" "$work/cars.mdb" "$sql" || { fail "fixture: $sql"; return 1; }
    done
    (cd "$work" && exec "$PROGRAM") >"$work/out.log" 2>&1 &
    app_pid=$!
    main_window=
    wait_for find_main_window || { fail "the window never showed"; return 1; }
    # No window manager runs: the program's window takes the focus itself.
    xdotool windowfocus "$main_window"
    wait_for has_focus "$main_window" || fail "the window never took the focus"
}

find_main_window() {
    main_window=$(xdotool search --onlyvisible --name '^ADO Editing demo$' 2>/dev/null | head -n 1)
    [ -n "$main_window" ]
}

has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

stop_program() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    app_pid=
    [ -n "$work" ] && rm -rf "$work"
    work=
}

# click X Y: a click at X, Y of the main window.
click() {
    xdotool mousemove --window "$main_window" "$1" "$2" click 1
}

# The centre of grid cell COL, ROW for the column widths WIDTHS (pixels,
# column 0 first); rows are 22 pixels high, with one-pixel lines.
GRID_LEFT=8
GRID_TOP=39
cell_x() {
    local col=$1; shift
    local widths=("$@") x=$((GRID_LEFT + 1)) c
    for ((c = 0; c < col; c++)); do
        x=$((x + widths[c] + 1))
    done
    echo $((x + widths[col] / 2))
}
cell_y() {
    echo $((GRID_TOP + 1 + $1 * 23 + 11))
}

type_text() {
    xdotool type --delay 30 "$1"
}

key() {
    xdotool key "$@"
}

# A message box of the program: a visible, named window other than the
# main one (Qt's own helper windows carry no name).
message_box=
find_message_box() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name '' 2>/dev/null); do
        if [ "$w" != "$main_window" ] && [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ]; then
            message_box=$w
            return 0
        fi
    done
    return 1
}

# The text a message box shows cannot be read from outside; the test checks
# that one opens, keeps a screenshot, and closes it with Enter as a user
# presses OK.
expect_message_box() {
    message_box=
    if ! wait_for find_message_box; then
        fail "no message box opened"
        return 1
    fi
    wait_for has_focus "$message_box" || fail "the message box never took the focus"
    shoot "$1"
    xdotool key Return
    wait_for box_closed || fail "the message box did not close"
}

box_closed() {
    ! find_message_box
}

shoot() {
    [ -n "$SHOTS" ] && import -window root "$SHOTS/$1.png" 2>/dev/null
    return 0
}

# sql QUERY: the result through the sqlite3 shell.
sql() {
    "$SQLITE3" "$work/cars.mdb" "$1" 2>&1
}

# expect_sql QUERY VALUE: waits until the file holds VALUE.
expect_sql() {
    local query=$1 expected=$2
    if ! wait_for sql_is "$query" "$expected"; then
        fail "'$query' gives '$(sql "$query")', expected '$expected'"
    fi
}

sql_is() {
    [ "$(sql "$1")" = "$2" ]
}
