#!/usr/bin/env bash
# A new record in a table with two required columns (NOT NULL, no default)
# is added through the real window: the first typed value waits, the
# second posts the record; leaving the record with a required column empty
# is refused with a message and keeps what was typed. Run under Xvfb:
# usage new_record_test.sh PROGRAM SQLITE3 [SHOTS].

PROGRAM=$(realpath "$1")
SQLITE3=$2
SHOTS=${3:-}
. "$(dirname "$0")/window_driver.sh"

FIXTURE=("CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Make TEXT NOT NULL, Doors INTEGER NOT NULL, Year INTEGER)"
         "INSERT INTO Cars VALUES (1, 'Audi', 4, 2000)")
# One column per field; the stored widths of the first four positions stay.
# The window gives columns 3 to 5 editors for positive numbers.
WIDTHS=(64 150 64 64 64)
MAKE_X=$(cell_x 2 "${WIDTHS[@]}")
DOORS_X=$(cell_x 3 "${WIDTHS[@]}")
NEW_Y=$(cell_y 2)
INSERT=(116 20)   # the navigator's Insert button
ALL="SELECT group_concat(Make || '|' || Doors, ' / ') FROM (SELECT Make, Doors FROM Cars ORDER BY ID)"

case_both_typed() {
    click "${INSERT[@]}"
    click "$MAKE_X" "$NEW_Y"
    type_text VW
    key Tab
    shoot "$case_name-waiting"
    # Nothing is stored while Doors is empty.
    expect_sql "SELECT count(*) FROM Cars" 1
    type_text 5
    key Tab
    expect_sql "$ALL" "Audi|4 / VW|5"
}

case_left_with_one_empty() {
    click "${INSERT[@]}"
    click "$MAKE_X" "$NEW_Y"
    type_text VW
    # Down from the open editor leaves the record: refused.
    key Down
    expect_message_box "$case_name"
    expect_sql "SELECT count(*) FROM Cars" 1
    # The typed value and the cursor stayed: filling Doors posts it.
    click "$DOORS_X" "$NEW_Y"
    type_text 5
    key Return
    expect_sql "$ALL" "Audi|4 / VW|5"
    shoot "$case_name-after"
}

for case_name in both_typed left_with_one_empty; do
    start_program "${FIXTURE[@]}" || { stop_program; continue; }
    "case_$case_name"
    stop_program
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all cases passed"
