# Lines ended by a lone carriage return: text mode drops it and takes the
# byte after it in its place, so the Host line and the node line after it
# read as one line: its Host step finds both flags. Of two carriage returns
# in a row the second is kept: the system name of node 124 then ends in one,
# a host with white space, which gives no line. A carriage return and line
# feed end the last two lines as usual.
printf '%b' 'Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\r' \
  ',123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\r\n' \
  ',124,Other.Example\r\r,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN\r\n' \
  ',125,Last_BBS,Town,Ann_Doe,-Unpublished-,300,CM,IBN:last.example\r\n' > nodelist.045
