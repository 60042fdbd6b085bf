# NUL bytes inside lines of the configuration and of the nodelist. A line's
# text ends at its first NUL byte: what follows it up to the line feed is
# never looked at. The nodelist carries no check value: the check is off,
# so that it is read.
printf '%b' 'nodelist ./nodelist\n' \
  'nodescan ibn ina\0 hub\n' \
  'domainname @fidonet\0.evil\n' \
  'binkdout ./nodes.inc\0.new\n' \
  'itrackroutingfile ./routes.txt\n' \
  'default_zone 2\n' \
  'crccheck off\n' > nodemill.cfg
printf '%b' 'Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\n' \
  ',123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\0.evil:24554\n' \
  ',124,Other\0_BBS,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN:other.example\n' \
  '\0,125,Hidden_BBS,Town,Jim_Doe,-Unpublished-,300,CM,IBN:hidden.example\n' \
  ',126,Semi_BBS,Town,Bob_Doe,-Unpublished-,300,CM,IBN:semi.example\0;not a comment\n' \
  ',127,Last_BBS,Town,Ann_Doe,-Unpublished-,300,CM,IBN:last.example\n' > nodelist.045
