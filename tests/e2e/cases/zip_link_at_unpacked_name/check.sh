[ ! -L fido/NODELIST.052 ] || { echo "fido/NODELIST.052 is still a symbolic link"; exit 1; }
