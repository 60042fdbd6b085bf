# Linux opens a directory for reading, but reading it fails.
mkdir binkd.d
