# The newest candidate: a directory, which Linux opens but cannot read, and
# which Windows cannot open at all (expect-windows).
mkdir nodelist.050
