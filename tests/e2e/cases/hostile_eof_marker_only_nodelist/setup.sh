# The nodelist is the single byte 0x1A: it ends the reading at once, so
# there are no entries; its text is empty, without a check value, so it is
# refused and the output files are kept.
printf "\x1a" > nodelist.045
