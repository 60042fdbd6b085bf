for link in conf/nodes.inc routes.txt; do
  [ -L "$link" ] || { echo "$link is no longer a symbolic link"; exit 1; }
done
[ "$(stat -c %a store/nodes.inc)" = 640 ] || { echo "store/nodes.inc lost its mode 640"; exit 1; }
