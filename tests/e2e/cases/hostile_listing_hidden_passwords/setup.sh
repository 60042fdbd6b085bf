# A binkd configuration with bytes that the listing drops or stops at,
# where binkd reads a password all the same: a lone carriage return between
# the hosts and the password (a blank for binkd), a NUL after a password
# (the listed line ends there, without its line feed), and an end-of-file
# mark inside a password (one of its bytes for binkd).
printf '%b' 'address 2:999/1@fidonet\n' \
  'node 2:999/2@fidonet host.example\rLoneCrSecret i\r\n' \
  'node 2:999/3@fidonet host.example NulSecret\0 tail\n' \
  'node 2:999/4@fidonet host.example Eof\032Secret\n' \
  'inbound /var/spool/inbound\n' > binkd.cfg
