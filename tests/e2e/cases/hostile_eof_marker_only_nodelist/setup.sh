# The nodelist is the single byte 0x1A: it ends the reading at once, so
# there are no entries, and the output files are emptied.
printf "\x1a" > nodelist.045
