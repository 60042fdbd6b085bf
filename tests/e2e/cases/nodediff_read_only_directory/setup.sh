# The nodelist's directory is read-only, and so is last year's list of the
# day the new list is for (Windows lets a program write into a read-only
# directory, but refuses to replace a read-only file).
chmod a-w fido/NODELIST.129 fido
