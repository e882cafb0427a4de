SELECT NVL(kelvo.pkg_kelvo.get_NO_INSERT,0) NO_INSERT, NVL(kelvo.pkg_kelvo.get_NO_UPDATE,0) NO_UPDATE, NVL(kelvo.pkg_kelvo.get_NO_DELETE,0) NO_DELETE from DUAL
