# Linux opens a directory for reading, but reading it fails; Windows cannot
# open a directory as a file at all (expect-windows).
mkdir binkd.d
