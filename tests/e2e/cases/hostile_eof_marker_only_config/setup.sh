# The configuration is the single byte 0x1A: nothing is read, so no
# nodelist is named and none is found.
printf "\x1a" > nodemill.cfg
