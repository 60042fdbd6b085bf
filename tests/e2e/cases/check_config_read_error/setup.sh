mkdir nodemill.cfg
