# The newest candidate: a directory, which Linux opens but cannot read.
mkdir nodelist.050
