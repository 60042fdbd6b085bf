mode_is() { [ "$(stat -c %a "$1")" = "$2" ] || { echo "$1 has mode $(stat -c %a "$1"), expected $2"; exit 1; }; }
mode_is nodes.inc 640
mode_is routes.txt 604
