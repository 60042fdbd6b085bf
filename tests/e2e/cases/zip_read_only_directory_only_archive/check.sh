# Writable again, so that the working directory can be removed.
chmod u+w fido
