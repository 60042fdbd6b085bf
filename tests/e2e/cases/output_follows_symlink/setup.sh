# A link into a sibling directory and a link beside its target.
set -e
mkdir conf
ln -s ../store/nodes.inc conf/nodes.inc
ln -s store/routes.txt routes.txt
chmod 640 store/nodes.inc
