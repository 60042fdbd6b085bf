[ ! -L fido/NODELIST.129 ] || { echo "fido/NODELIST.129 is still a symbolic link"; exit 1; }
