# The nodelist's directory is read-only, and so is last year's list of the
# archive's day (Windows lets a program write into a read-only directory,
# but refuses to replace a read-only file).
chmod a-w fido/NODELIST.052 fido
