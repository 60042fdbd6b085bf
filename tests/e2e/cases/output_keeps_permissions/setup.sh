# Permission bits that no umask gives a new file.
chmod 640 nodes.inc
chmod 604 routes.txt
