# A link at the name of the list the diff makes, to a file outside.
set -e
mkdir outside
printf 'kept outside the folder\n' > outside/list.txt
ln -s ../outside/list.txt fido/NODELIST.129
