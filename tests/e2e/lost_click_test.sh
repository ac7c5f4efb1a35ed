#!/usr/bin/env bash
# A click on a check box or a button that ends a refused cell edit is never
# lost: the edit ends first (the database refuses it and a message box says
# so), and once the box is closed the click takes effect. Run in the real
# window under Xvfb: usage lost_click_test.sh PROGRAM SQLITE3 [SHOTS].
#
# Each case types 500 into Price (CHECK Price < 100), clicks a control,
# closes the refusal box with Enter and checks what the click did.

PROGRAM=$(realpath "$1")
SQLITE3=$2
SHOTS=${3:-}
. "$(dirname "$0")/window_driver.sh"

FIXTURE=("CREATE TABLE Cars (Country TEXT, Price REAL CHECK (Price < 100), Type TEXT)"
         "INSERT INTO Cars VALUES ('A', 10, 'Y'), ('B', 20, 'N')")
WIDTHS=(64 150 64 64)                  # the stored columns
PRICE_X=$(cell_x 2 "${WIDTHS[@]}")
ROW1_Y=$(cell_y 2)
# Controls of the stored design (window coordinates).
ADVANCE_ON_ENTER=(790 88)
COPY=(296 20)
PASTE=(344 20)

refused_edit_then_click() {
    click "$PRICE_X" "$ROW1_Y"
    type_text 500
    click "$1" "$2"
    expect_message_box "$case_name"
}

case_check_box() {
    refused_edit_then_click "${ADVANCE_ON_ENTER[@]}"
    shoot "$case_name-after"
    # The box's handler ran: Enter now moves on. 55 goes to record 1; Enter
    # moves to its Type cell (a check box: no editor), Enter again to the
    # Price of record 2, which takes 66.
    click "$PRICE_X" "$ROW1_Y"
    type_text 55
    key Return Return
    type_text 66
    key Return
    expect_sql "SELECT group_concat(Price, '|') FROM (SELECT Price FROM Cars ORDER BY Country)" "55.0|66.0"
}

case_paste_button() {
    printf '42' | xclip -selection clipboard -i
    refused_edit_then_click "${PASTE[@]}"
    # Paste ran at the cell of the refused edit.
    expect_sql "SELECT Price FROM Cars WHERE Country = 'A'" 42.0
}

case_copy_button() {
    printf 'before' | xclip -selection clipboard -i
    refused_edit_then_click "${COPY[@]}"
    # Copy ran: the clipboard holds the stored value of the cell, not the
    # refused one.
    wait_for clipboard_is 10 || fail "clipboard holds '$(xclip -selection clipboard -o 2>&1)', expected '10'"
}

clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

for case_name in check_box paste_button copy_button; do
    start_program "${FIXTURE[@]}" || { stop_program; continue; }
    "case_$case_name"
    stop_program
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all cases passed"
